/*
 * Copies the default key texts into the strings.
 */
#include "render/control_hints.h"

#include "render/hud.h"
#include "render/menu_screens.h"
#include "render/run_messages.h"

// Without ::, keyPrompt would name the member and copy it into itself.
ControlHints::ControlHints()
    : titleKeys(titleKeysLine), runKeys(runHintKeys), keyPrompt(::keyPrompt),
      escapePrompt(::escapePrompt) {}
