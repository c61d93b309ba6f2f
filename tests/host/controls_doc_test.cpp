// The controls reference is written from the module's answers and its notes: any change to a
// control's answers changes the page (so the committed page's check fails), and the notes and
// the module must name the same controls and looks.
#include "host/ControlsDoc.h"
#include "host/Failure.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using host::Parameter;

// The tests change these controls by position: 0 is the option, 1 the range and 2 the text. Each
// needs its line in the notes below, or the page and the notes disagree.
std::vector<Parameter> probeControls() {
    Parameter style;
    style.name = "Style";
    style.displayName = "Style";
    style.type = ffgl::kTypeOption;
    style.options = {{"Grid", 0}, {"Veil", 1}};
    // The default of an option is an element's value, so 1 means "Veil".
    style.defaultValue = 1;
    Parameter amount;
    // Name and display name differ here, so the page has to show both, as `Box_Pad` (Box Pad).
    amount.name = "Box_Pad";
    amount.displayName = "Box Pad";
    amount.type = ffgl::kTypeStandard;
    amount.ranged = true;
    // Neither end has an exact float form, so the page must shorten them to 0.3 and 0.99 and not
    // print the stored digits.
    amount.min = 0.3f;
    amount.max = 0.99f;
    amount.defaultValue = 0.45f;
    Parameter names;
    names.name = "Names";
    names.displayName = "Names";
    names.type = ffgl::kTypeText;
    names.defaultText = "A, B";
    names.group = "Text";
    return {style, amount, names};
}

// A row has five fields separated by tabs: name, section, looks, number of options to list, and
// description. An empty fourth field lists all the options. Names returns to the section Look
// after Faces, so a section must gather rows that are not next to each other.
const char* kNotes =
    "# a comment\n"
    "Style\tLook\tall\t\tChooses the look.\n"
    "Box_Pad\tFaces\tGrid\t\tGrows the boxes.\n"
    "Names\tLook\tGrid, Veil\t\tNames split at \",\" or \"|\".\n";

std::string pageOf(const std::vector<Parameter>& params) {
    return host::controlsDoc("Probe", params, host::parseControlNotes(kNotes));
}

TEST(ControlsDoc, ListsEachControlUnderItsSectionWithTheModulesAnswers) {
    const std::string page = pageOf(probeControls());
    // The number in a row is the control's place in the module, while its section comes from the
    // notes: Names keeps number 2 although it stands under Look. The bar in its description is
    // escaped because a bare one would end the table cell.
    for (const char* line : {
             "| 0 | `Style` | option | \"Grid\", \"Veil\" | \"Veil\" | all | Chooses the look. |\n",
             "| 2 | `Names`, group \"Text\" | text | any text | \"A, B\" | Grid, Veil | Names split at \",\" or \"\\|\". |\n",
             "## Faces\n\n| # | control | kind | range or options | default | looks | what it does |\n|---|---|---|---|---|---|---|\n"
             "| 1 | `Box_Pad` (Box Pad) | range | 0.3 to 0.99 | 0.45 | Grid | Grows the boxes. |\n"})
        EXPECT_NE(page.find(line), std::string::npos) << line << "\n" << page;
    EXPECT_LT(page.find("## Look"), page.find("## Faces"));  // sections in the notes' order
}

TEST(ControlsDoc, AnyChangeInTheModulesAnswersChangesThePage) {
    struct Case { const char* change; std::function<void(std::vector<Parameter>&)> apply; } cases[] = {
        {"a range's end", [](auto& p) { p[1].max = 1.0f; }},
        {"a range's start", [](auto& p) { p[1].min = 0.25f; }},
        {"a default", [](auto& p) { p[1].defaultValue = 0.5f; }},
        {"a default option", [](auto& p) { p[0].defaultValue = 0; }},
        {"an option's label", [](auto& p) { p[0].options[1].label = "Veils"; }},
        {"an option more", [](auto& p) { p[0].options.push_back({"Card", 2}); }},
        {"a display name", [](auto& p) { p[1].displayName = "Box Padding"; }},
        {"a group", [](auto& p) { p[1].group = "Faces"; }},
        {"a kind", [](auto& p) { p[1].type = ffgl::kTypeInteger; }},
        {"a default text", [](auto& p) { p[2].defaultText = ""; }},
        {"the order", [](auto& p) { std::swap(p[0], p[2]); }},
    };
    const std::string before = pageOf(probeControls());
    for (const Case& c : cases) {
        // Each case starts from fresh controls, so the page differs from `before` by that one
        // change alone.
        std::vector<Parameter> params = probeControls();
        c.apply(params);
        EXPECT_NE(pageOf(params), before) << c.change;
    }
}

TEST(ControlsDoc, NamesWhatTheNotesAndTheModuleDisagreeOn) {
    // A null problem means that no complaint is expected. Each other case leads to exactly one:
    // removing "Veil", for example, touches the note for Names but not the one for Box_Pad, which
    // names just Grid.
    struct Case { const char* change; std::function<void(std::vector<Parameter>&)> apply; const char* problem; } cases[] = {
        {"nothing", [](auto&) {}, nullptr},
        {"a control without a note", [](auto& p) { p.push_back(p[1]); p.back().name = "Smooth"; }, "control Smooth has no note"},
        {"a note without a control", [](auto& p) { p.pop_back(); }, "the note for Names names no control of the module"},
        {"a look that is gone", [](auto& p) { p[0].options.pop_back(); },
         "the note for Names names \"Veil\", which is not a Style option"},
    };
    for (const Case& c : cases) {
        std::vector<Parameter> params = probeControls();
        c.apply(params);
        const auto problems = host::controlNoteProblems(params, host::parseControlNotes(kNotes));
        if (!c.problem) {
            // The message is built only when the check fails, and then the list has a first
            // element to read.
            EXPECT_TRUE(problems.empty()) << c.change << ": " << problems.front();
            continue;
        }
        // This has to stop the test on a wrong count, since the next line reads the first element.
        ASSERT_EQ(problems.size(), 1u) << c.change;
        EXPECT_EQ(problems[0], c.problem) << c.change;
    }
}

TEST(ControlsDoc, ListsOnlyTheFixedOptionsOfAControlThatGrowsWithTheMachine) {
    std::vector<Parameter> params = probeControls();
    // The 1 in the fourth field lists the first option and replaces the rest with an ellipsis. The
    // default "Veil" is still named although it is among those left out.
    const std::string notes = "Style\tLook\tall\t1\tChooses the look.\n";
    const std::string page = host::controlsDoc("Probe", {params[0]}, host::parseControlNotes(notes));
    EXPECT_NE(page.find("| option | \"Grid\", … | \"Veil\" |"), std::string::npos) << page;
}

TEST(ControlNotes, RefusesABrokenRowNamingItsLine) {
    struct Case { const char* text; const char* message; } cases[] = {
        {"Style\tLook\tall\tChooses.\n", "line 1: 4 fields where five are expected"},
        {"# c\nStyle\tLook\tall\t\tA.\nStyle\tLook\tall\t\tB.\n", "line 3: Style is described twice"},
        {"Style\tLook\tall\tmany\tA.\n", "line 1: options listed 'many' is not a whole number of at least 1"},
        {"Style\tLook\tall\t0\tA.\n", "line 1: options listed '0'"},
        {"Style\tLook\tall\t\t \n", "line 1: a row needs a name and a description"},
    };
    for (const Case& c : cases) {
        try {
            host::parseControlNotes(c.text);
            // Reached when no exception was thrown. Without it an accepted row would pass
            // unnoticed.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const host::Failure& e) {
            // A search for a part of the message leaves room for text around it, as in the case
            // with '0', which gives just the beginning.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(ControlNotes, LiveBesideTheModuleUnderItsName) {
    struct Case { const char* module; const char* notes; } cases[] = {
        {"build/OrvSablorne.so", "build/OrvSablorne.controls.tsv"},
        {"C:\\Plugins\\OrvSablorne.dll", "C:\\Plugins\\OrvSablorne.controls.tsv"},
        {"plugins.v2/effect", "plugins.v2/effect.controls.tsv"},
        {"effect", "effect.controls.tsv"},
    };
    // An extension is replaced only in the last part of the path: the dot in "plugins.v2/effect"
    // belongs to the folder, so the suffix is appended. Backslashes count as separators on every
    // platform.
    for (const Case& c : cases) EXPECT_EQ(host::controlNotesPathFor(c.module), c.notes) << c.module;
    // A missing notes file gives empty notes and no exception.
    EXPECT_TRUE(host::readControlNotes("/nonexistent/none.controls.tsv").order.empty());
}

}  // namespace
