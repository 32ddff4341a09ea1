/*
 * Registers toggle and radio-style handlers for settings held by AppContext, and supplies the
 * working-well and edit-regime conditions that the registry's rules read. Every lambda reaches the
 * context through Current, so it acts on whatever AppContext::instance() returns at call time.
 */
#include "app/AppContext.h"
#include "app/Commands.h"

namespace kvelt {

namespace {
struct Current {
    AppContext *operator->() const { return &AppContext::instance(); }
};
} // namespace

void attachSettingsCommands(CommandRegistry &registry)
{
    const Current a;
    registry.setCondition(Condition::WorkWellSelected, [a] { return a->workWellSelected(); });
    registry.setCondition(Condition::EditRegime, [a] { return a->programInfo().editRegime() != 0; });

    registry.setHandler(cmd::Superposition, {[a] {
        GraphicInfo &g = a->graphicInfo();
        g.setSuperposition(!g.superposition());
    }, {}, {}});
    registry.setHandler(cmd::EditRegime, {[a] {
        ProgramInfo &p = a->programInfo();
        p.setEditRegime(p.editRegime() != 0 ? 0u : 1u);
    }, {}, [a] { return a->programInfo().editRegime() != 0; }});
    registry.setHandler(cmd::DetailedGrid, {[a] {
        GraphicInfo &g = a->graphicInfo();
        g.setDetailedGrid(!g.detailedGrid());
    }, {}, [a] { return a->graphicInfo().detailedGrid(); }});
    // The index is the scale id minus ScaleFirst, so 12443 gives 3. Each item is checked only when
    // its index matches, which gives radio behaviour.
    for (int id = cmd::ScaleFirst; id <= cmd::ScaleLast; ++id) {
        const std::uint32_t index = std::uint32_t(id - cmd::ScaleFirst);
        registry.setHandler(id, {[a, index] { a->graphicInfo().setScaleIndex(index); }, {},
                                 [a, index] { return a->graphicInfo().scaleIndex() == index; }});
    }
}

} // namespace kvelt
