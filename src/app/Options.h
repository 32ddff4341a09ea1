#pragma once
// The values of the two option sheets ("System-wide options", command 12290,
// and "Measurings options", command 12291), taken from the application state
// when a sheet opens and applied to it on OK. The sheets themselves are
// widgets (app/ui/Options*); everything they change goes through here, so the
// effects run and are tested without a window.

#include "app/SettingsRecords.h"

#include <QString>
#include <array>
#include <cstdint>

namespace kvelt {

class AppContext;

// Texts of the option sheets.
namespace OptionsText {
inline constexpr int SelectDbFolder = 8712;
inline constexpr int SelectBlanksFolder = 8713;
inline constexpr int SelectProgramsFolder = 8714;
inline constexpr int SystemSheetTitle = 8736;
inline constexpr int MeasuringSheetTitle = 8737;
inline constexpr int NewDatabase = 16404;
inline constexpr int EnterIntegerBetween = 8789;
inline constexpr int FolderTooLong = 8790;
inline constexpr int SelectGradFolder = 8791;
} // namespace OptionsText

struct SystemOptions {
    // "Plotting"
    std::uint32_t curveThickness = 2;  // 1..3
    std::uint32_t pixelsPerCm = 40;    // 20..60
    std::uint32_t plottingMode = 0;    // 0 smooth, 1 economic
    std::array<std::uint32_t, GraphicInfo::kLevels> colours{};
    // "Folders" (at most 255 characters each)
    QString dbPath, blanksPath, programsPath;
    // "Q7-programs"
    EditorColorizer colorizer;

    static SystemOptions from(const AppContext &ctx);
    // The first refusal text, or empty when the values can be applied.
    QString validate() const;
};

// On OK: copies the values into the application state and runs the effects
// through the hooks: a changed database folder closes the database documents
// (after one message, when a working well is selected and such documents
// are open), clears the working well and reloads "Information"; a changed
// colorizer re-colours the program documents; all views are redrawn.
// `colorizerAtOpen` is the record as it was when the sheet opened.
void applySystemOptions(AppContext &ctx, const SystemOptions &o, const EditorColorizer &colorizerAtOpen);

struct MeasuringOptions {
    // "Measuring"
    std::uint32_t controlUnitType = 0;   // 0..3
    std::uint32_t comPort = 1;           // 1..99
    std::uint32_t depthGauge = 0;        // 0..3
    std::uint32_t pulsesPerMetre = 100;  // 10..9999
    std::uint32_t movementWindowCm = 100; // 50..200
    QString gradPath;                    // at most 255 characters
    // "Dual MS": complementary score marked above the main one
    bool dualScoreAbove = false;
    // "Transparency"
    bool transparent = true;
    std::uint32_t transparencyPercent = 40; // 5..99

    static MeasuringOptions from(const AppContext &ctx);
    QString validate() const;
};

void applyMeasuringOptions(AppContext &ctx, const MeasuringOptions &o);

// Names shown by the sheets and the dumps.
QString controlUnitTypeName(int index);
QString depthGaugeName(int index);
QString oscAmplitudeScaleName(int index);  // 0..6
QString oscTimeScaleName(int index);       // 0..15

} // namespace kvelt
