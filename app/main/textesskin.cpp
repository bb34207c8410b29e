#include "app/main/textesskin.h"

#include "core/base/langue/i18n.h"

#include <QGroupBox>
#include <QHash>
#include <QPushButton>

namespace {

QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// Qt's own texts and the skin text that replaces each of them.
const QHash<QString, const char*>& TextesQt() {
    static const QHash<QString, const char*> t = {
        {"&Yes", "MSG_BTN_YES"},          {"&No", "MSG_BTN_NO"},           {"OK", "MSG_BTN_OK"},
        {"Cancel", "MSG_BTN_CANCEL"},     {"Abort", "MSG_BTN_ABORT"},      {"Retry", "MSG_BTN_RETRY"},
        {"Ignore", "MSG_BTN_IGNORE"},     {"Yes to &All", "MSG_BTN_YESTOALL"}, {"N&o to All", "MSG_BTN_NOTOALL"},
        {"Help", "MSG_BTN_HELP"},         {"Open", "MSG_BTN_OPEN"},        {"Save", "MSG_BTN_SAVE"},
        {"Close", "MSG_BTN_CLOSE"},       {"&Undo", "EDIT_UNDO"},          {"&Copy", "EDIT_COPY"},
        {"Cu&t", "EDIT_CUT"},             {"&Paste", "EDIT_PASTE"},        {"Delete", "EDIT_DELETE"},
        {"Select All", "EDIT_SELECTALL"}, {"File &name:", "MSG_FILENAME"}, {"Files of type:", "MSG_FILETYPE"},
        {"Look in:", "FLV_LOOKIN"},       {"New Folder", "MSG_NEWFOLDER"}, {"Detail View", "MSG_LV_DETAILS"},
        {"List View", "MSG_LV_LIST"},     {"&Basic colors", "COLORGRID_CAP"}, {"&Custom colors", "CUSTOMCOLORGRID_CAP"},
        {"&Add to Custom Colors", "ADDCUSTOMCOLORBUTTON_CAP"}, {"Name", "FLV_NAME"},     {"Size", "FLV_SIZE"},
        {"Type", "FLV_TYPE"},             {"Date Modified", "FLV_MODIFIED"},
    };
    return t;
}

} // namespace

const std::vector<std::pair<const char*, const char*>>& TableTextesSkin() {
    static const std::vector<std::pair<const char*, const char*>> t = {
        {"MI_MINCAPTION", "&Réduire"},
        {"MI_MAXCAPTION", "&Agrandir"},
        {"MI_CLOSECAPTION", "&Fermer"},
        {"MI_RESTORECAPTION", "&Restaurer"},
        {"MI_MINTOTRAYCAPTION", "Réduire dans la &zone de notification"},
        {"MI_ROLLUPCAPTION", "&Bandeau"},
        {"MINBUTTON_HINT", "Réduire"},
        {"MAXBUTTON_HINT", "Agrandir"},
        {"CLOSEBUTTON_HINT", "Fermer"},
        {"TRAYBUTTON_HINT", "Réduire dans la zone de notification"},
        {"ROLLUPBUTTON_HINT", "Bandeau"},
        {"MENUBUTTON_HINT", "Menu"},
        {"EDIT_UNDO", "&Annuler"},
        {"EDIT_COPY", "&Copier"},
        {"EDIT_CUT", "Co&uper"},
        {"EDIT_PASTE", "C&oller"},
        {"EDIT_DELETE", "&Supprimer"},
        {"EDIT_SELECTALL", "Sélectionner &tout"},
        {"MSG_BTN_YES", "&Oui"},
        {"MSG_BTN_NO", "&Non"},
        {"MSG_BTN_OK", "OK"},
        {"MSG_BTN_CANCEL", "Annuler"},
        {"MSG_BTN_ABORT", "&Annuler"},
        {"MSG_BTN_RETRY", "&Ré-éssayer"},
        {"MSG_BTN_IGNORE", "&Ignorer"},
        {"MSG_BTN_ALL", "&Tous"},
        {"MSG_BTN_NOTOALL", "N&on pour tous"},
        {"MSG_BTN_YESTOALL", "&Oui pour tous"},
        {"MSG_BTN_HELP", "&Aide"},
        {"MSG_BTN_OPEN", "&Ouvrir"},
        {"MSG_BTN_SAVE", "&Enregistrer"},
        {"MSG_BTN_CLOSE", "Fermer"},
        {"MSG_BTN_BACK_HINT", "Précédent"},
        {"MSG_BTN_UP_HINT", "Dossier parent"},
        {"MSG_BTN_NEWFOLDER_HINT", "Créer un nouveau dossier"},
        {"MSG_BTN_VIEWMENU_HINT", "Menu"},
        {"MSG_BTN_STRETCH_HINT", "Ajuster"},
        {"MSG_FILENAME", "Nom du fichier :"},
        {"MSG_FILETYPE", "Fichiers de type :"},
        {"MSG_NEWFOLDER", "Nouveau dossier"},
        {"MSG_LV_DETAILS", "Détails"},
        {"MSG_LV_ICON", "Large icônes"},
        {"MSG_LV_SMALLICON", "Petites icônes"},
        {"MSG_LV_LIST", "Liste"},
        {"MSG_PREVIEWSKIN", "Aperçu"},
        {"MSG_PREVIEWBUTTON", "Bouton"},
        {"MSG_CAP_WARNING", "Attention"},
        {"MSG_CAP_ERROR", "Erreur"},
        {"MSG_CAP_INFORMATION", "Information"},
        {"MSG_CAP_CONFIRM", "Confirmation"},
        {"CALC_CAP", "Calculatrice"},
        {"ERROR", "Erreur"},
        {"COLORGRID_CAP", "Couleurs de base"},
        {"CUSTOMCOLORGRID_CAP", "Couleurs personnalisées"},
        {"ADDCUSTOMCOLORBUTTON_CAP", "Ajouter aux couleurs personnalisées"},
        {"FONTDLG_COLOR", "Couleur:"},
        {"FONTDLG_NAME", "Nom:"},
        {"FONTDLG_SIZE", "Taille:"},
        {"FONTDLG_HEIGHT", "Hauteur:"},
        {"FONTDLG_EXAMPLE", "Exemple:"},
        {"FONTDLG_STYLE", "Style:"},
        {"FONTDLG_SCRIPT", "Script:"},
        {"DB_DELETE_QUESTION", "Effacer l'enregistrement ?"},
        {"DB_MULTIPLEDELETE_QUESTION", "Effacer tous les enregistrements sélectionnés ?"},
        {"NODISKINDRIVE", "Il n'y a pas de disque dans le lecteur ou le lecteur n'est pas prêt"},
        {"NOVALIDDRIVEID", "Mauvais identificateur de lecteur"},
        {"FLV_NAME", "Nom"},
        {"FLV_SIZE", "Taille"},
        {"FLV_TYPE", "Type"},
        {"FLV_LOOKIN", "Regarder dans:"},
        {"FLV_MODIFIED", "Modifié"},
        {"FLV_ATTRIBUTES", "Attributs"},
        {"FLV_DISKSIZE", "Taille du disque"},
        {"FLV_FREESPACE", "Espace libre"},
        {"PRNDLG_NAME", "Nom:"},
        {"PRNDLG_PRINTER", "Imprimante"},
        {"PRNDLG_PROPERTIES", "Propriétés..."},
        {"PRNDLG_TYPE", "Type:"},
        {"PRNDLG_STATUS", "Statut:"},
        {"PRNDLG_WHERE", "Ou:"},
        {"PRNDLG_COMMENT", "Commentaire:"},
        {"PRNDLG_PRINTRANGE", "Format d'impression"},
        {"PRNDLG_COPIES", "Copies"},
        {"PRNDLG_NUMCOPIES", "Nombre de copies:"},
        {"PRNDLG_COLLATE", "Copies assemblées"},
        {"PRNDLG_ALL", "Tout"},
        {"PRNDLG_PAGES", "Pages"},
        {"PRNDLG_SELECTION", "Sélection"},
        {"PRNDLG_PRINTTOFILE", "Imprimer dans un fichier"},
        {"PRNDLG_FROM", "de:"},
        {"PRNDLG_TO", "à:"},
        {"PRNDLG_ORIENTATION", "Orientation"},
        {"PRNDLG_PAPER", "Papier"},
        {"PRNDLG_PORTRAIT", "Portrait"},
        {"PRNDLG_LANDSCAPE", "Paysage"},
        {"PRNDLG_SOURCE", "Source:"},
        {"PRNDLG_SIZE", "Taille:"},
        {"PRNDLG_MARGINS", "Marges (millimètres)"},
        {"PRNDLG_MARGINS_INCHES", "Marges (pouces)"},
        {"PRNDLG_LEFT", "Gauche:"},
        {"PRNDLG_RIGHT", "Droite:"},
        {"PRNDLG_TOP", "Haut:"},
        {"PRNDLG_BOTTOM", "Bas:"},
        {"PRNDLG_WARNING", "Aucune imprimante installée !"},
        {"FIND_NEXT", "Suivant"},
        {"FIND_WHAT", "Rechercher:"},
        {"FIND_DIRECTION", "Direction"},
        {"FIND_DIRECTIONUP", "Vers le haut"},
        {"FIND_DIRECTIONDOWN", "Vers le bas"},
        {"FIND_MATCH_CASE", "Respecter la casse"},
        {"FIND_MATCH_WHOLE_WORD_ONLY", "mots entiers uniquement"},
        {"FIND_REPLACE_WITH", "Remplacer par:"},
        {"FIND_REPLACE", "Remplacer"},
        {"FIND_REPLACE_All", "Remplacer tous"},
        {"MORECOLORS", "Couleur supplémentaire"},
        {"FIND_REPLACE_CLOSE", "Fermer"},
    };
    return t;
}

std::string TexteRessourcesSkin() {
    std::string texte;
    const auto& t = TableTextesSkin();
    for (size_t i = 0; i < t.size(); ++i) {
        texte += std::string(t[i].first) + "=" + i18n::_(t[i].second);
        if (i + 1 < t.size()) texte += "\r\n";
    }
    return texte;
}

QStringList TextesSkinInitiaux() {
    QStringList l;
    for (const auto& [cle, texte] : TableTextesSkin()) {
        if (std::string(cle) == "MORECOLORS") continue;
        l << QString::fromUtf8(cle) + "=" + QString::fromUtf8(texte) + (std::string(cle) == "FLV_LOOKIN" ? " " : "");
    }
    return l;
}

void TTraducteurSkin::Charge(const QStringList& lignes) {
    FTextes.clear();
    for (const QString& l : lignes) {
        const qsizetype egal = l.indexOf('=');
        if (egal > 0) FTextes.insert(l.left(egal), l.mid(egal + 1));
    }
}

QString TTraducteurSkin::translate(const char*, const char* sourceText, const char*, int) const {
    if (!sourceText) return {};
    const auto it = TextesQt().constFind(QString::fromUtf8(sourceText));
    if (it == TextesQt().constEnd()) return {};
    return FTextes.value(QString::fromUtf8(it.value()));
}

QWidget* CreerApercuSkin(QWidget* panneau, const QString& feuille) {
    auto* fenetre = new QWidget(panneau);
    fenetre->setObjectName("FenetreApercu");
    fenetre->setWindowTitle(Tr("Aperçu"));
    fenetre->setGeometry(5, 4, 600, 350);
    fenetre->setStyleSheet(feuille);
    fenetre->setEnabled(false);
    auto* entrees = new QGroupBox(Tr("Entrées Analogiques"), fenetre);
    entrees->setObjectName("PanelEntreeApercu");
    entrees->setGeometry(40, 5, 232, 150);
    for (int i = 0; i < 8; ++i) {
        auto* b = new QPushButton(Tr(("EA" + std::to_string(i)).c_str()), entrees);
        b->setObjectName(QString("PanelEA%1Apercu").arg(i));
        b->setGeometry(i < 4 ? 8 : 127, 21 + 24 * (i % 4), 97, 20);
        b->setCheckable(true);
        b->setChecked(i == 0);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(false);
        b->setEnabled(false);
    }
    fenetre->show();
    return fenetre;
}
