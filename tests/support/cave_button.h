#pragma once

#include "support/route_script.h"

// The middle of the title's cave button as the title first shows it ("< Classic cave >"), in window
// pixels from the top; longer labels start at the same place.
WindowPoint caveButtonPoint(int width, int height);
