#pragma once
// The graphical view editor without its window: the rules that move,
// widen and place the entries of a layout on its strip cell map, the
// editing of scale, offset and shift by hand, and ViewEditor, which applies
// them to the layout of an open Plotting or Blank in place.
//
// Levels and strips are counted from 0 here (the dialog shows them from 1).
// Every rule works on the cell map rebuilt from the entries, so a layout
// read from a file with overlapping entries is never made worse: a move is
// accepted only where all cells of the entry are free or its own.

#include "plotting/CQ7PlnDoc.h"
#include "plotting/PlotGeometry.h"

#include <QObject>
#include <QPointer>
#include <cstdint>

namespace kvelt::plotting {

// The widest an entry may be made: 10 strips; a vector entry as many as
// its components (clamped to 1..51).
inline constexpr int kMaxEntryWidth = 10;
int maxEntryWidth(const SINF_CRVW &e);

// Strip slider: from `wanted` on, in the direction of the move (to the
// right while left + width <= 51, to the left down to strip 0), the first
// left strip where the entry's cells at its level are free or its own.
// -1 when there is none (the entry stays).
int findEntryStrip(const BlankView &v, int index, int wanted);
// Level slider: the same search over the levels 0..7.
int findEntryLevel(const BlankView &v, int index, int wanted);
// The depth column's slider: the nearest cell from `wanted` on in the
// direction of the move that is free on all 8 levels; -1 when none.
int findDepthColumnStrip(const BlankView &v, int wanted);
// Width slider: a smaller width always (at least 1); a larger one only when
// left + width <= 51, within maxEntryWidth() and the added cells are free.
bool widthAllowed(const BlankView &v, int index, int width);
// A drag puts the entry at (level, left) only when that differs from its
// place and all cells there are free or its own.
bool dragAllowed(const BlankView &v, int index, int level, int left);
// Refresh: the strip count becomes the largest left + width, at least the
// depth column position + 1 and at least 2 (one strip besides the depth
// column); the level count the largest level + 1, at least 1. Both may
// shrink.
void refreshHeaderCounts(BlankView &v);

// A scale and offset typed by hand (physical units) as stored (value
// units): a scale of 0 selects the automatic scale of the curve's minimum
// and maximum (`hasValues`), or stays 0 (chosen when the entry gets a
// curve); otherwise the scale is clamped to 1..10000. The offset keeps its
// sign; its magnitude is limited to 0.5 and rounded to 0.1 when the scale
// is 1, otherwise limited to scale div 2 and rounded to a whole number.
ScaleOffset scaleOffsetByHand(double scale, double offset, bool hasValues, std::int32_t minValue, std::int32_t maxValue);
// A shift in depth typed in metres: rounded to a whole number of the
// curve's steps (cm; a step of 0 or less counts as 1 cm), in centimetres.
std::int32_t shiftByHand(double metres, std::int32_t stepCm);

// The editor's work on a document: a Plotting in curves mode (its entries
// belong to its curves: none are added, renamed or removed here, moving an
// entry in the list moves its curve too, the shift can be edited) or the
// layout of a Blank in Blank mode (entries name curve types: they can be
// added, renamed and removed; no shift). Every accepted change marks the
// document modified and redraws its views. The document may close while
// the editor is open: every operation is then refused.
class ViewEditor : public QObject {
    Q_OBJECT
public:
    enum class Mode { Curves, Blank };
    // `settings`: the level colours and the superposition regime.
    ViewEditor(CQ7PlnDoc *doc, Mode mode, AddCurveSettings settings, QObject *parent = nullptr);

    CQ7PlnDoc *document() const { return m_doc; }
    Mode mode() const { return m_mode; }
    int entryCount() const;
    const SINF_CRVW *entry(int index) const;
    StripCellMap cellMap() const;

    // Each returns whether the change was accepted.
    bool moveToStrip(int index, int wantedLeft);
    bool moveToLevel(int index, int wantedLevel);
    bool setWidth(int index, int width);
    bool moveDepthColumn(int wantedCell);
    bool drag(int index, int level, int left);
    bool setColour(int index, std::uint32_t colorref);
    // Exchanges entries a and b (and their curves in curves mode).
    bool exchange(int a, int b);
    bool setScaleOffset(int index, double scale, double offset);
    bool setShift(int index, double metres);   // curves mode only
    bool setDivisions(int n);                  // 2..10
    bool setScreenStrips(int n);               // 1..50
    // Blank mode: a new entry for a curve type of the curve names table
    // (name, mnemonic, default scale in physical units, vector word), placed
    // by the placement rule; its index, or -1 when the map is full.
    int addEntry(const QString &name, const QString &mnemonic, std::int32_t defaultScale, std::uint32_t vectorWord);
    bool rename(int index, const QString &name);  // Blank mode, at most 35 characters
    bool remove(int index);                       // Blank mode
    // Recomputes the header counts and redraws.
    void refresh();

Q_SIGNALS:
    // The document went away (its window closed).
    void documentClosed();

private:
    bool usable(int index) const;
    void changed();

    QPointer<CQ7PlnDoc> m_doc;
    Mode m_mode;
    AddCurveSettings m_settings;
    int m_lastFreeLevel = 0;
};

} // namespace kvelt::plotting
