// The panel follows the effect's values: after a change of angle, centre frequency or Q, and
// after a state restore, the marker moves to (Central Freq, Angle) and the curve is rebuilt.
#include "DlgMorv.h"
#include "PlugIn.h"
#include "PointSet.h"

void PlugIn::ShowOnPanel()
{
    panel->points->SetPointValue(centralFreq, angleDeg);
    panel->UpdateCurve();
}

void PlugIn::ApplyEdit()
{
    ShowOnPanel();
    Redesign();
}
