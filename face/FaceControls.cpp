// The face effect's own controls, in the order the host lists them.
#include "face/Face.h"
#include "face/DetectionBudget.h"
#include "face/LooksShader.h"

#include "text/FontCatalogue.h"

// Runs in the constructor before SetupFX. The strings are keys: rendering code looks controls up
// by the same names, and the fallbacks it passes, such as 0.25 for Box_Pad, repeat the defaults
// here, so change both together.
void Face::AddFaceControls() {
    // MainVariant returns this index to choose the main program, so the order of the names
    // matters.
    AddOption("Style", face::lookNames(), face::kDefaultLook);
    AddOption("Palette", {"Surveillance Red", "Terminal Green", "Cyan HUD", "Mono"}, 0);
    AddRange("Tint", 1.0f, 0.0f, 1.0f);
    AddRange("Face_Pop", 1.0f, 0.0f, 1.0f);
    AddRange("Line_Width", 2.0f, 0.5f, 8.0f);
    AddBool("Labels", true);
    AddRange("Label_Size", 1.0f, 0.5f, 3.0f);
    AddRange("Box_Pad", 0.25f, 0.0f, 1.0f);
    AddRange("Min_Confidence", 0.45f, 0.3f, 0.99f);
    AddRange("Max_Box_Size", 0.6f, 0.05f, 1.0f);
    AddRange("Smooth", 0.6f, 0.0f, 1.0f);
    AddRange("Scan", 0.6f, 0.0f, 1.0f);
    AddRange("Scanlines", 0.4f, 0.0f, 1.0f);
    AddRange("Grain", 0.5f, 0.0f, 1.0f);
    // The upper end is the same constant the constructor passes to EnablePreFixed.
    AddRange("Clones", 34.0f, 0.0f, static_cast<float>(face::kMaxClones));
    AddRange("Clone_Rate", 1.5f, 0.0f, 10.0f);
    AddRange("Band_Length", 0.3f, 0.0f, 1.5f);
    // The labels come from the budget table, so an index here is also a row there: the default 1
    // is 230400 pixels.
    AddOption("Detection", face::detectionBudgetNames(), face::kDefaultDetection);
    AddBool("Strict_Faces", true);
    std::vector<std::string> fonts;
    for (const auto& entry : text::fontCatalogue()) fonts.push_back(entry.name);
    const int lastFont = static_cast<int>(fonts.size()) - 1;
    // Keeps the default inside the list: 5 fonts give index 4, and an empty catalogue gives 0.
    // lastFont is taken beforehand because fonts is moved away in this call.
    AddOption("Font", std::move(fonts), std::min(7, std::max(lastFont, 0)));
    AddText("Names", "CHARMING, HOT, ICONIC, LOVELY, COOL, STAR");
    // labelFontIndex treats mode 0 specially, so the first entry must stay first.
    AddOption("Label_Mode", {"ID + Score", "Names", "Names + Score", "Names + XY", "XY"}, 3);
    AddRange("Text_Zoom", 0.3f, 0.0f, 1.0f);
    AddRange("Text_Sway", 0.3f, 0.0f, 1.0f);
    AddRange("Text_Noise", 0.2f, 0.0f, 1.0f);
    AddRange("Jaw", 1.0f, 0.0f, 1.0f);
    AddRange("Zoom", 0.7f, 0.0f, 2.0f);
    AddRange("Offset", 1.0f, 0.0f, 3.0f);
    AddRange("Slices", 0.0f, 0.0f, 1.0f);
    AddRange("Veil_Width", 3.2f, 0.6f, 4.5f);
    AddRange("Veil_Height", 0.75f, 0.2f, 1.5f);
    AddRange("Bloom_Size", 1.0f, 0.3f, 3.0f);
    AddRange("Density", 1.0f, 0.0f, 1.0f);
    AddRange("Card_Size", 1.0f, 0.4f, 3.0f);
    AddRange("Card_Aspect", 0.72f, 0.4f, 1.6f);
    AddRange("Card_Tilt", 0.2f, 0.0f, 1.0f);
    AddRange("Card_Zoom", 1.0f, 0.5f, 3.0f);
    AddRange("Background", 0.0f, 0.0f, 1.0f);
    // At 0.001 or below, slideCards clears the slides and leaves the cards in place.
    AddRange("Card_Spacing", 1.0f, 0.0f, 1.0f);
}
