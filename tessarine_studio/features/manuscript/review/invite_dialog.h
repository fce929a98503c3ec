#pragma once

// The invitation dialog that sharing a book and inviting into a team both use: "Email or pen
// name" (refused when blank, sent trimmed), a note, the "Role" choice with an optional line that
// explains the chosen role, and "Cancel" / "Send Invite". A failed write keeps the dialog open
// with its input and shows the error without its leading "Exception: ".

#include "features/structure/dialogs/structure_form.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>

namespace tessarine_studio {

struct InviteDialogSetup {
    QString title;
    QString note;
    QStringList roles;
    int initialRole = 0;
    QStringList roleDescriptions;  // one per role, or empty
    // The write, given the trimmed identifier and the chosen role's index.
    std::function<QCoro::Task<void>(QString identifier, int role)> write;
};

struct InviteDialog {
    structure::NameDialog parts;
    structure::FormChoice* role = nullptr;
};

InviteDialog buildInviteDialog(InviteDialogSetup setup);

// The error's text without its first "Exception: ".
QString withoutExceptionWord(QString text);

}  // namespace tessarine_studio
