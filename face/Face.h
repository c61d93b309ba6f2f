// The face-tracking effect.
#pragma once

#include "framework/FXBase.h"

class Face : public FXBase {
public:
    Face();
};
