/*
 * Fills a register model with its commands by calling the registration function of each group in
 * turn; a new group needs its call here to be served.
 */
#include "registermodel.h"

namespace regnemu {

// One line per command group.
void addCommandGroups(RegisterModel &model)
{
    addModeCommands(model);
    addReceiptCommands(model);
    addCardCommands(model);
    addPictureCommands(model);
    addBarcodeCommands(model);
    addTableCommands(model);
    addReportCommands(model);
    addDataCommands(model);
    addStorageCommands(model);
    addTunnelCommands(model);
    addRelayCommands(model);
    addAdjustmentCommands(model);
    addGraphicLineCommands(model);
}

}  // namespace regnemu
