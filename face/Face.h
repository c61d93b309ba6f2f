// The face-tracking effect.
#pragma once

#include "brand/Brand.h"
#include "framework/FXBase.h"

class Face : public Branded<FXBase> {
public:
    Face();

protected:
    // The face effect shows the logo only; it has no brand text lines.
    void GetBrandLines(std::vector<std::string>& lines) override {}
};
