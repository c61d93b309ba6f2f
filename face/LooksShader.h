// The face effect's GLSL code as handed to SetupFX: its declarations and per-pixel set-up, the
// eleven looks, and the main that dispatches between them, joined in that order.
#pragma once

#include <string>

std::string faceLooksSource();
