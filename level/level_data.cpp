#include "level/level_data.h"
