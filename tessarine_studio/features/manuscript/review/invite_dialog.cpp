/*
 * Builds the invite dialog on top of the shared name dialog: the note, the role choice and its
 * explaining line go in as extra widgets, and the caller's write is wrapped before it is handed
 * over. On submit the wrapper adds the chosen role's index to the identifier and awaits that
 * write. A failure leaves the wrapper as a runtime_error whose text is already trimmed for
 * display.
 */
#include "features/manuscript/review/invite_dialog.h"

#include "core/state/guarded.h"
#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_colors.h"

#include <QComboBox>
#include <QLabel>

#include <stdexcept>

namespace tessarine_studio {

// Matches anywhere in the text, not just at the start, and cuts one occurrence of 11 characters:
// "Exception: No such author" becomes "No such author".
QString withoutExceptionWord(QString text) {
    const int at = text.indexOf(QStringLiteral("Exception: "));
    if (at >= 0) text.remove(at, 11);
    return text;
}

InviteDialog buildInviteDialog(InviteDialogSetup setup) {
    auto* note = structure::introText(setup.note);
    note->setObjectName(QStringLiteral("inviteNote"));
    auto* role = new structure::FormChoice(QStringLiteral("Role"), setup.roles);
    role->setObjectName(QStringLiteral("inviteRole"));
    for (int i = 0; i < setup.roles.size(); ++i)
        role->combo()->setItemIcon(i, materialIcon(QStringLiteral("badge"), 16, TessarineColors::softInk));
    role->choose(setup.initialRole);
    std::vector<QWidget*> extras{note, role};
    if (!setup.roleDescriptions.isEmpty()) {
        auto* about = structure::introText(setup.roleDescriptions.value(setup.initialRole));
        about->setObjectName(QStringLiteral("roleDescription"));
        const QStringList descriptions = setup.roleDescriptions;
        // The label is the context object, so the connection ends with it. For index -1 or a role
        // without a description, value(i) gives an empty line.
        QObject::connect(role->combo(), &QComboBox::currentIndexChanged, about,
                         [about, descriptions](int i) { about->setText(descriptions.value(i)); });
        extras.push_back(about);
    }

    structure::NameDialogSetup name;
    name.title = setup.title;
    name.field = TessarineDialog::inputDecoration(QStringLiteral("Email or pen name"),
                                                  QStringLiteral("Their email address or exact pen name"),
                                                  materialIcon(QStringLiteral("person_add"), 18, TessarineColors::softInk));
    name.refusal = QStringLiteral("Enter an email or pen name");
    name.button = QStringLiteral("Send Invite");
    name.cancelWhileBusy = false;
    name.extras = extras;
    name.write = [write = setup.write, role](QString identifier) -> QCoro::Task<void> {
        // Read before the await, so the role sent is the one chosen at submit.
        const int chosen = role->chosenIndex();
        try {
            co_await write(identifier, chosen);
        } catch (...) {
            throw std::runtime_error(withoutExceptionWord(errorText(std::current_exception())).toStdString());
        }
    };
    InviteDialog out;
    out.parts = structure::buildNameDialog(std::move(name));
    out.role = role;
    return out;
}

}  // namespace tessarine_studio
