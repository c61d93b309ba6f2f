// The brand layer between the effect base and an effect: brand text lines with live time and
// date, a logo picture and the controls that place it.
#pragma once

#include "brand/BrandBinding.h"
#include "brand/BrandLines.h"
#include "brand/LogoState.h"
#include "platform/Platform.h"
#include "text/FontCatalogue.h"
#include "text/LabelAtlas.h"

#include <algorithm>
#include <string>
#include <vector>

// A text control that contributes exactly `lineCount` brand lines.
struct LineGroup {
    // A name with no textual control behind it still gives `lineCount` lines, all of them empty,
    // because TextOf returns an empty string for it.
    std::string controlName;
    // Zero or a negative count contributes no lines, since fitLines treats both as 0.
    int lineCount = 0;
};

// SetupBrand sets config_.brandOn and the overridden hooks do the work of a frame and of the
// teardown. Base has to supply config_, the control functions and the virtual hooks; they are
// reached through `this->` because names inherited from a template parameter are not found
// otherwise.
template <class Base>
class Branded : public Base {
protected:
    // Adds the brand controls (after the effect's own) and switches the brand layer on.
    void SetupBrand(const std::string& textName, const std::string& defaultText, bool addFont, int placement,
                    int fontIndex) {
        // An existing control of this name is kept with its own default. With an empty name and no
        // line groups, the brand text is one empty line.
        if (!textName.empty() && !this->GetParam(textName)) this->AddText(textName, defaultText);
        if (addFont && !this->GetParam("Font")) {
            const auto& catalogue = text::fontCatalogue();
            std::vector<std::string> names;
            for (const auto& entry : catalogue) names.push_back(entry.name);
            const int count = static_cast<int>(names.size());
            // An empty catalogue holds the upper bound at 0, because std::clamp is undefined when
            // the upper bound lies below the lower. With 12 fonts, index 20 becomes 11.
            auto* font = this->AddOption("Font", std::move(names), std::clamp(fontIndex, 0, std::max(0, count - 1)));
            // `lineGroups` has to be filled before SetupBrand runs for the font control to join
            // this group.
            if (font && !lineGroups.empty()) font->setGroup("Text");
        }
        // A braced list is evaluated from left to right, so the controls are added in the order
        // written here.
        for (auto* p : {this->AddFile("Logo", {"png", "jpg", "jpeg", "bmp", "tga", "gif"}),
                        this->AddOption("Logo_Place",
                                        {"Off", "With Text", "Top Left", "Top Right", "Bottom Left", "Bottom Right",
                                         "Center"},
                                        placement),
                        this->AddRange("Logo_Size", 1.0f, 0.1f, 4.0f), this->AddRange("Logo_X", 0.0f, -0.5f, 0.5f),
                        this->AddRange("Logo_Y", 0.0f, -0.5f, 0.5f), this->AddRange("Logo_Opacity", 1.0f, 0.0f, 1.0f)})
            if (p) p->setGroup("Logo");
        brandTextName = textName;
        this->config_.brandOn = true;
    }

    // The brand text lines of this frame.
    virtual void GetBrandLines(std::vector<std::string>& lines) {
        if (lineGroups.empty()) {
            for (auto& line : brand::splitLines(TextOf(brandTextName))) lines.push_back(std::move(line));
            return;
        }
        // Fixed counts keep a group's rows in place whatever is typed in the groups before it:
        // counts 2 and 1 with texts "a" and "b" give "a", an empty line and "b".
        for (const auto& group : lineGroups)
            for (auto& line : brand::fitLines(brand::splitLines(TextOf(group.controlName)), group.lineCount))
                lines.push_back(std::move(line));
    }

    void OnBrandBind(GLuint program) override {
        std::vector<std::string> lines;
        GetBrandLines(lines);
        if (lines.size() > static_cast<size_t>(brand::kMaxBrandLines)) lines.resize(brand::kMaxBrandLines);
        std::string time, date;
        // Read once for the whole call, so that all lines show the same second.
        brand::currentTimeAndDate(time, date);
        for (auto& line : lines) line = brand::fillTimeAndDate(std::move(line), time, date);

        const auto& catalogue = text::fontCatalogue();
        const text::FontEntry& font = text::fontForOption(catalogue, this->OptionIndex("Font", 0));

        const auto* logoControl = this->GetParam("Logo");
        // The monotonic clock, here turned into seconds, does not jump when the system time is
        // set.
        logo_.refresh(logoControl ? logoControl->text() : std::string(),
                      static_cast<double>(platform::monotonicNanoseconds()) / 1e9);

        brand::LogoControls controls;
        controls.place = this->ParamValue("Logo_Place", 0.0f);
        controls.opacity = this->ParamValue("Logo_Opacity", 1.0f);
        controls.x = this->ParamValue("Logo_X", 0.0f);
        controls.y = this->ParamValue("Logo_Y", 0.0f);
        controls.size = this->ParamValue("Logo_Size", 1.0f);
        brand::bindBrand(program, lines, font, brandAtlas, logo_, controls);
    }

    void OnBrandUnbind() override { brand::unbindBrand(); }

    void Clean() override {
        CleanBrand();
        Base::Clean();
    }

    // The brand layer's GL teardown, for effects whose own clean hook runs it before the base's.
    void CleanBrand() {
        brandAtlas.release();
        logo_.reset();
    }

    std::string brandTextName;
    // When not empty, these replace `brandTextName` as the source of the lines, in this order.
    std::vector<LineGroup> lineGroups;
    text::LabelAtlas brandAtlas;
    brand::LogoState logo_;

private:
    std::string TextOf(const std::string& name) const {
        const auto* p = name.empty() ? nullptr : this->GetParam(name);
        return p && p->isTextual() ? p->text() : std::string();
    }
};
