/*
 * Moves the two option sheets' values between the application state and plain structs. from()
 * copies the current settings in, validate() returns the first refusal text, and the apply
 * functions write the values back and run the context's hooks for the side effects. Inside
 * applySystemOptions the order is graphics, then a database change that the user can cancel, then
 * folders, editor colours and a final redraw. The name functions map stored indexes to message
 * texts whose ids run consecutively from a base.
 */
#include "app/Options.h"
#include "app/AppContext.h"
#include "base/Messages.h"
#include "base/UserInteraction.h"

namespace kvelt {
namespace {

constexpr int kControlUnitTypeText = 8870;  // 8870..8873
constexpr int kDepthGaugeText = 8874;       // 8874..8877
constexpr int kAmplitudeScaleText = 8880;   // 8880..8886
constexpr int kTimeScaleText = 8887;        // 8887..8902

// The value is widened to 64 bits so that a uint32 above INT_MAX compares as its real value, not
// as a negative int.
QString rangeRefusal(std::uint32_t v, int lo, int hi)
{
    if (std::int64_t(v) < lo || std::int64_t(v) > hi)
        return msgf(OptionsText::EnterIntegerBetween, {lo, hi});
    return {};
}

QString folderRefusal(const QString &path)
{
    if (path.size() > AppContext::kFolderMaxChars)
        return msgf(OptionsText::FolderTooLong, {AppContext::kFolderMaxChars});
    return {};
}

// Every candidate text is built before the first non-empty one is picked, so the order of the list
// decides which refusal the user sees.
QString firstOf(std::initializer_list<QString> texts)
{
    for (const QString &t : texts)
        if (!t.isEmpty())
            return t;
    return {};
}

} // namespace

SystemOptions SystemOptions::from(const AppContext &ctx)
{
    SystemOptions o;
    const GraphicInfo &g = ctx.graphicInfo();
    o.curveThickness = g.curveThickness();
    o.pixelsPerCm = g.pixelsPerCm();
    o.plottingMode = g.plottingMode();
    for (int i = 0; i < GraphicInfo::kLevels; ++i)
        o.colours[size_t(i)] = g.curveColour(i);
    o.dbPath = ctx.dbPath();
    o.blanksPath = ctx.blanksPath();
    o.programsPath = ctx.programsPath();
    o.colorizer = ctx.editorColorizer();
    return o;
}

QString SystemOptions::validate() const
{
    // With a thickness of 5 and 10 pixels per cm, both values fail, but only the thickness message
    // is returned because it is listed first.
    return firstOf({rangeRefusal(curveThickness, 1, 3), rangeRefusal(pixelsPerCm, 20, 60), rangeRefusal(plottingMode, 0, 3),
                    folderRefusal(dbPath), folderRefusal(blanksPath), folderRefusal(programsPath)});
}

void applySystemOptions(AppContext &ctx, const SystemOptions &o, const EditorColorizer &colorizerAtOpen)
{
    auto &hooks = ctx.hooks();
    // 1. "Graphic Info".
    GraphicInfo &g = ctx.graphicInfo();
    g.setCurveThickness(o.curveThickness);
    g.setPixelsPerCm(o.pixelsPerCm);
    g.setPlottingMode(o.plottingMode);
    for (int i = 0; i < GraphicInfo::kLevels; ++i)
        g.setCurveColour(i, o.colours[size_t(i)]);

    // 2. A new database folder (exact comparison). The database documents
    // close first, a modified one after its save question; when one stays
    // open (the user cancelled) the database stays as it was.
    if (o.dbPath != ctx.dbPath()) {
        bool closed = true;
        // Without a selected working well, no documents are closed and the new folder is taken at
        // once.
        if (ctx.workWellSelected()) {
            // A missing hook counts as no open documents. The empty path stands for all documents.
            const int open = hooks.openDatabaseDocuments ? hooks.openDatabaseDocuments(QString()) : 0;
            if (open > 0) {
                showMessage(attentionText(msg(OptionsText::NewDatabase)));
                // A missing close hook counts as success.
                closed = !hooks.closeDatabaseDocuments || hooks.closeDatabaseDocuments(QString());
            }
            // A cancelled close leaves the working well, the database folder and Information
            // unchanged. The settings below are applied regardless.
            if (closed)
                ctx.setWorkWellSelected(false);
        }
        if (closed) {
            ctx.setDbPath(o.dbPath);
            if (hooks.reloadInformation)
                hooks.reloadInformation();
        }
    }

    // 3. Blank and Q7-program folders.
    ctx.setBlanksPath(o.blanksPath);
    ctx.setProgramsPath(o.programsPath);

    // 4. The editor's colours.
    const bool recolour = !(o.colorizer == colorizerAtOpen);
    ctx.editorColorizer() = o.colorizer;
    if (recolour && hooks.recolourProgramDocuments)
        hooks.recolourProgramDocuments();

    // 5. Every view shows the new settings.
    if (hooks.redrawAllViews)
        hooks.redrawAllViews();
}

MeasuringOptions MeasuringOptions::from(const AppContext &ctx)
{
    MeasuringOptions o;
    const MeasureInfo &m = ctx.measureInfo();
    o.controlUnitType = m.controlUnitType();
    o.comPort = m.comPort();
    o.depthGauge = m.depthGaugeType();
    o.pulsesPerMetre = m.pulsesPerMetre();
    o.movementWindowCm = m.movementWindowCm();
    o.gradPath = ctx.gradPath();
    o.dualScoreAbove = m.dualScoreAbove();
    o.transparent = ctx.programInfo().transparentDepthWindow() != 0;
    o.transparencyPercent = ctx.programInfo().transparencyPercent();
    return o;
}

QString MeasuringOptions::validate() const
{
    return firstOf({rangeRefusal(controlUnitType, 0, MeasureInfo::kControlUnitTypes - 1), rangeRefusal(comPort, 1, 99),
                    rangeRefusal(depthGauge, 0, MeasureInfo::kDepthGauges - 1), rangeRefusal(pulsesPerMetre, 10, 9999),
                    rangeRefusal(movementWindowCm, 50, 200), folderRefusal(gradPath), rangeRefusal(transparencyPercent, 5, 99)});
}

void applyMeasuringOptions(AppContext &ctx, const MeasuringOptions &o)
{
    MeasureInfo &m = ctx.measureInfo();
    m.setControlUnitType(o.controlUnitType);
    m.setComPort(o.comPort);
    m.setDepthGaugeType(o.depthGauge);
    m.setPulsesPerMetre(o.pulsesPerMetre);
    m.setMovementWindowCm(o.movementWindowCm);
    ctx.setGradPath(o.gradPath);
    // The record keeps this flag as a 32-bit word holding 1 or 0.
    ctx.programInfo().setTransparentDepthWindow(o.transparent ? 1u : 0u);
    ctx.programInfo().setTransparencyPercent(o.transparencyPercent);
    m.setDualScoreAbove(o.dualScoreAbove);
    // The hook runs after every value is stored, so it sees all the new settings together.
    if (ctx.hooks().measuringOptionsApplied)
        ctx.hooks().measuringOptionsApplied();
}

QString controlUnitTypeName(int index)
{
    // An index outside the known range is shown as its number, so 7 gives "7". In range, index i
    // maps to the base text id plus i.
    return index >= 0 && index < MeasureInfo::kControlUnitTypes ? msg(kControlUnitTypeText + index) : QString::number(index);
}

QString depthGaugeName(int index)
{
    return index >= 0 && index < MeasureInfo::kDepthGauges ? msg(kDepthGaugeText + index) : QString::number(index);
}

QString oscAmplitudeScaleName(int index)
{
    return index >= 0 && index <= 6 ? msg(kAmplitudeScaleText + index) : QString::number(index);
}

QString oscTimeScaleName(int index)
{
    return index >= 0 && index <= 15 ? msg(kTimeScaleText + index) : QString::number(index);
}

} // namespace kvelt
