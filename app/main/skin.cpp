#include "app/main/skin.h"

#include "core/base/langue/i18n.h"

#include <QComboBox>
#include <QWidget>

void TraduireItemsComboBox(QComboBox& liste) {
    for (int i = 0; i < liste.count(); ++i)
        liste.setItemText(i, QString::fromStdString(i18n::_(liste.itemText(i).toStdString())));
}

QString FeuilleSkin(const TContexteSkin& contexte) {
    const std::string chemin = CheminFichierSkin(contexte);
    if (chemin.empty()) return {};
    return QString::fromStdString(LitFeuilleStyleSkin(chemin));
}

void AppliqueSkin(QWidget& fenetre, const QString& feuille) {
    // A style sheet set on the window cascades to its children, its menus and the dialogs it owns.
    if (fenetre.styleSheet() != feuille) fenetre.setStyleSheet(feuille);
}
