// The "Set var prec" window (dialog 110): the output format of each position of a variable list,
// read and stored in the format table of the list it was opened for.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dialog/dialog_port.h"

class SpinLock;
struct ServerState;
struct VarFormat;

// A format table and the lock its log's writer copies it under (the slot's formatLock).
struct FormatTableRef {
    VarFormat* formats = nullptr;
    SpinLock* lock = nullptr;
};

// The format table the window works on, looked up at each command (the recorder's formats of
// the selected user, or those of the zone the transition window shows); formats nullptr when
// there is none, and the command then changes nothing. "Set" stores a format whole under the
// table's lock, so a log line being written takes either the old format or the new one.
using FormatTable = std::function<FormatTableRef()>;

class VarPrecisionDialog : public DialogLogic {
  public:
    VarPrecisionDialog(std::vector<std::string> positions, FormatTable table)
        : positions_(std::move(positions)), table_(std::move(table)) {}

    // Lists the positions as the caller's list held them when the window opened.
    void onInit(DialogPort& port) override;
    // A notification of the positions list shows the selected position's format; "Set" stores
    // it; "OK" closes the window. Every other command (the close box and Escape too) is ignored.
    bool onCommand(DialogPort& port, int commandId, int notifyCode) override;

  private:
    void showFormat(DialogPort& port);
    void setFormat(DialogPort& port);

    std::vector<std::string> positions_;
    FormatTable table_;
};

// Opens "Set var prec" for a list (the texts of its positions, in order) and its format table,
// unless a "Set var prec" window is open already, for either list.
void openVarPrecision(DialogOwner& owner, ServerState& state, std::vector<std::string> positions,
                      FormatTable table);
// The same for the list box listId of `port`, whose item texts are the positions.
void openVarPrecision(DialogPort& port, ServerState& state, int listId, FormatTable table);
