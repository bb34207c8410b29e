/*
 * Holds one table of keys and French texts and serves it in two forms: translated as a single
 * block of lines, or untranslated as a list. TTraducteurSkin works the other way round: Charge
 * splits such lines into a map, then translate goes from Qt's English text to a key, and from the
 * key to the loaded text. The keys are therefore the link between the two tables, and must be
 * spelled alike in both. Apart from that, a small disabled window is built to show a style sheet
 * on a few buttons.
 */
#include "app/main/textesskin.h"

#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"

#include <QGroupBox>
#include <QHash>
#include <QPushButton>

namespace {

// Looks the text up in the current language at the moment of the call; a widget given the result
// does not follow a later change of language.
QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// Qt's own texts and the skin text that replaces each of them.
const QHash<QString, const char*>& TextesQt() {
    // Keys must equal Qt's source strings to the letter, mnemonic included: "&Yes" is found, "Yes"
    // is not. Each value has to be a key of TableTextesSkin, otherwise lines made from that table
    // leave the Qt text untranslated.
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

// The table is built once, at the first call, and holds the French source texts, not translations:
// readers wanting the current language pass each text through i18n::_ themselves. Its order is the
// order of the lines in both functions below.
const std::vector<std::pair<const char*, const char*>>& TableTextesSkin() {
    static const std::vector<std::pair<const char*, const char*>> t = {
        {"MI_MINCAPTION", N_("&Réduire")},
        {"MI_MAXCAPTION", N_("&Agrandir")},
        {"MI_CLOSECAPTION", N_("&Fermer")},
        {"MI_RESTORECAPTION", N_("&Restaurer")},
        {"MI_MINTOTRAYCAPTION", N_("Réduire dans la &zone de notification")},
        {"MI_ROLLUPCAPTION", N_("&Bandeau")},
        {"MINBUTTON_HINT", N_("Réduire")},
        {"MAXBUTTON_HINT", N_("Agrandir")},
        {"CLOSEBUTTON_HINT", N_("Fermer")},
        {"TRAYBUTTON_HINT", N_("Réduire dans la zone de notification")},
        {"ROLLUPBUTTON_HINT", N_("Bandeau")},
        {"MENUBUTTON_HINT", N_("Menu")},
        {"EDIT_UNDO", N_("&Annuler")},
        {"EDIT_COPY", N_("&Copier")},
        {"EDIT_CUT", N_("Co&uper")},
        {"EDIT_PASTE", N_("C&oller")},
        {"EDIT_DELETE", N_("&Supprimer")},
        {"EDIT_SELECTALL", N_("Sélectionner &tout")},
        {"MSG_BTN_YES", N_("&Oui")},
        {"MSG_BTN_NO", N_("&Non")},
        {"MSG_BTN_OK", N_("OK")},
        {"MSG_BTN_CANCEL", N_("Annuler")},
        {"MSG_BTN_ABORT", N_("&Annuler")},
        {"MSG_BTN_RETRY", N_("&Ré-éssayer")},
        {"MSG_BTN_IGNORE", N_("&Ignorer")},
        {"MSG_BTN_ALL", N_("&Tous")},
        {"MSG_BTN_NOTOALL", N_("N&on pour tous")},
        {"MSG_BTN_YESTOALL", N_("&Oui pour tous")},
        {"MSG_BTN_HELP", N_("&Aide")},
        {"MSG_BTN_OPEN", N_("&Ouvrir")},
        {"MSG_BTN_SAVE", N_("&Enregistrer")},
        {"MSG_BTN_CLOSE", N_("Fermer")},
        {"MSG_BTN_BACK_HINT", N_("Précédent")},
        {"MSG_BTN_UP_HINT", N_("Dossier parent")},
        {"MSG_BTN_NEWFOLDER_HINT", N_("Créer un nouveau dossier")},
        {"MSG_BTN_VIEWMENU_HINT", N_("Menu")},
        {"MSG_BTN_STRETCH_HINT", N_("Ajuster")},
        {"MSG_FILENAME", N_("Nom du fichier :")},
        {"MSG_FILETYPE", N_("Fichiers de type :")},
        {"MSG_NEWFOLDER", N_("Nouveau dossier")},
        {"MSG_LV_DETAILS", N_("Détails")},
        {"MSG_LV_ICON", N_("Large icônes")},
        {"MSG_LV_SMALLICON", N_("Petites icônes")},
        {"MSG_LV_LIST", N_("Liste")},
        {"MSG_PREVIEWSKIN", N_("Aperçu")},
        {"MSG_PREVIEWBUTTON", N_("Bouton")},
        {"MSG_CAP_WARNING", N_("Attention")},
        {"MSG_CAP_ERROR", N_("Erreur")},
        {"MSG_CAP_INFORMATION", N_("Information")},
        {"MSG_CAP_CONFIRM", N_("Confirmation")},
        {"CALC_CAP", N_("Calculatrice")},
        {"ERROR", N_("Erreur")},
        {"COLORGRID_CAP", N_("Couleurs de base")},
        {"CUSTOMCOLORGRID_CAP", N_("Couleurs personnalisées")},
        {"ADDCUSTOMCOLORBUTTON_CAP", N_("Ajouter aux couleurs personnalisées")},
        {"FONTDLG_COLOR", N_("Couleur:")},
        {"FONTDLG_NAME", N_("Nom:")},
        {"FONTDLG_SIZE", N_("Taille:")},
        {"FONTDLG_HEIGHT", N_("Hauteur:")},
        {"FONTDLG_EXAMPLE", N_("Exemple:")},
        {"FONTDLG_STYLE", N_("Style:")},
        {"FONTDLG_SCRIPT", N_("Script:")},
        {"DB_DELETE_QUESTION", N_("Effacer l'enregistrement ?")},
        {"DB_MULTIPLEDELETE_QUESTION", N_("Effacer tous les enregistrements sélectionnés ?")},
        {"NODISKINDRIVE", N_("Il n'y a pas de disque dans le lecteur ou le lecteur n'est pas prêt")},
        {"NOVALIDDRIVEID", N_("Mauvais identificateur de lecteur")},
        {"FLV_NAME", N_("Nom")},
        {"FLV_SIZE", N_("Taille")},
        {"FLV_TYPE", N_("Type")},
        {"FLV_LOOKIN", N_("Regarder dans:")},
        {"FLV_MODIFIED", N_("Modifié")},
        {"FLV_ATTRIBUTES", N_("Attributs")},
        {"FLV_DISKSIZE", N_("Taille du disque")},
        {"FLV_FREESPACE", N_("Espace libre")},
        {"PRNDLG_NAME", N_("Nom:")},
        {"PRNDLG_PRINTER", N_("Imprimante")},
        {"PRNDLG_PROPERTIES", N_("Propriétés...")},
        {"PRNDLG_TYPE", N_("Type:")},
        {"PRNDLG_STATUS", N_("Statut:")},
        {"PRNDLG_WHERE", N_("Ou:")},
        {"PRNDLG_COMMENT", N_("Commentaire:")},
        {"PRNDLG_PRINTRANGE", N_("Format d'impression")},
        {"PRNDLG_COPIES", N_("Copies")},
        {"PRNDLG_NUMCOPIES", N_("Nombre de copies:")},
        {"PRNDLG_COLLATE", N_("Copies assemblées")},
        {"PRNDLG_ALL", N_("Tout")},
        {"PRNDLG_PAGES", N_("Pages")},
        {"PRNDLG_SELECTION", N_("Sélection")},
        {"PRNDLG_PRINTTOFILE", N_("Imprimer dans un fichier")},
        {"PRNDLG_FROM", N_("de:")},
        {"PRNDLG_TO", N_("à:")},
        {"PRNDLG_ORIENTATION", N_("Orientation")},
        {"PRNDLG_PAPER", N_("Papier")},
        {"PRNDLG_PORTRAIT", N_("Portrait")},
        {"PRNDLG_LANDSCAPE", N_("Paysage")},
        {"PRNDLG_SOURCE", N_("Source:")},
        {"PRNDLG_SIZE", N_("Taille:")},
        {"PRNDLG_MARGINS", N_("Marges (millimètres)")},
        {"PRNDLG_MARGINS_INCHES", N_("Marges (pouces)")},
        {"PRNDLG_LEFT", N_("Gauche:")},
        {"PRNDLG_RIGHT", N_("Droite:")},
        {"PRNDLG_TOP", N_("Haut:")},
        {"PRNDLG_BOTTOM", N_("Bas:")},
        {"PRNDLG_WARNING", N_("Aucune imprimante installée !")},
        {"FIND_NEXT", N_("Suivant")},
        {"FIND_WHAT", N_("Rechercher:")},
        {"FIND_DIRECTION", N_("Direction")},
        {"FIND_DIRECTIONUP", N_("Vers le haut")},
        {"FIND_DIRECTIONDOWN", N_("Vers le bas")},
        {"FIND_MATCH_CASE", N_("Respecter la casse")},
        {"FIND_MATCH_WHOLE_WORD_ONLY", N_("mots entiers uniquement")},
        {"FIND_REPLACE_WITH", N_("Remplacer par:")},
        {"FIND_REPLACE", N_("Remplacer")},
        {"FIND_REPLACE_All", N_("Remplacer tous")},
        {"MORECOLORS", N_("Couleur supplémentaire")},
        {"FIND_REPLACE_CLOSE", N_("Fermer")},
    };
    return t;
}

// Translates at each call, so the block follows the language in force then; a block obtained
// earlier keeps its old language.
std::string TexteRessourcesSkin() {
    std::string texte;
    const auto& t = TableTextesSkin();
    for (size_t i = 0; i < t.size(); ++i) {
        texte += std::string(t[i].first) + "=" + i18n::_(t[i].second);
        // Written as i + 1 < size rather than i < size - 1, which would wrap on an empty table.
        if (i + 1 < t.size()) texte += "\r\n";
    }
    return texte;
}

// Differs from TexteRessourcesSkin in three ways: the French texts are taken as they stand,
// MORECOLORS is left out, and the FLV_LOOKIN line ends with a space.
QStringList TextesSkinInitiaux() {
    QStringList l;
    for (const auto& [cle, texte] : TableTextesSkin()) {
        // The key is made a std::string so that its characters are compared, not the addresses of
        // two literals.
        if (std::string(cle) == "MORECOLORS") continue;
        // The added space gives "FLV_LOOKIN=Regarder dans: "; Charge trims nothing, so it would
        // reach the displayed text.
        l << QString::fromUtf8(cle) + "=" + QString::fromUtf8(texte) + (std::string(cle) == "FLV_LOOKIN" ? " " : "");
    }
    return l;
}

// Replaces the whole set of texts but sends no event: widgets already labelled keep their words
// until these are asked for again.
void TTraducteurSkin::Charge(const QStringList& lignes) {
    // Cleared first, so that a key absent from the new lines does not keep its text from the
    // previous language.
    FTextes.clear();
    for (const QString& l : lignes) {
        // Only the first "=" separates: "FLV_NAME=Nom" has it at 8, giving "FLV_NAME" and "Nom",
        // while later "=" signs stay in the text.
        const qsizetype egal = l.indexOf('=');
        // Drops lines without "=" (-1) and those with an empty key (0). An empty text is accepted,
        // and a repeated key keeps its last text.
        if (egal > 0) FTextes.insert(l.left(egal), l.mid(egal + 1));
    }
}

// Context, disambiguation and number are ignored, so a source text such as "Name" gets the same
// translation wherever it is asked for. With the French lines loaded, "&Copy" leads to EDIT_COPY,
// then to "&Copier".
QString TTraducteurSkin::translate(const char*, const char* sourceText, const char*, int) const {
    if (!sourceText) return {};
    const auto it = TextesQt().constFind(QString::fromUtf8(sourceText));
    // A null string tells Qt that this translator has nothing, so it tries the other ones and
    // finally shows the source text.
    if (it == TextesQt().constEnd()) return {};
    // A key that was not loaded gives a null string too, with the same fallback.
    return FTextes.value(QString::fromUtf8(it.value()));
}

QWidget* CreerApercuSkin(QWidget* panneau, const QString& feuille) {
    // Being a child without window flags, it is drawn inside the panel and destroyed with it; the
    // caller must not count on it outliving the panel.
    auto* fenetre = new QWidget(panneau);
    fenetre->setObjectName("FenetreApercu");
    fenetre->setWindowTitle(Tr("Aperçu"));
    fenetre->setGeometry(5, 4, 600, 350);
    // Set on the window alone: the group box and buttons created below inherit it.
    fenetre->setStyleSheet(feuille);
    fenetre->setEnabled(false);
    auto* entrees = new QGroupBox(Tr("Entrées Analogiques"), fenetre);
    entrees->setObjectName("PanelEntreeApercu");
    entrees->setGeometry(40, 5, 232, 150);
    for (int i = 0; i < 8; ++i) {
        auto* b = new QPushButton(Tr(("EA" + std::to_string(i)).c_str()), entrees);
        b->setObjectName(QString("PanelEA%1Apercu").arg(i));
        // Two columns of four, filled downwards: button 5 goes to x = 127, y = 21 + 24 * 1 = 45.
        // The last row ends at 93 + 20 = 113, within the box's 150.
        b->setGeometry(i < 4 ? 8 : 127, 21 + 24 * (i % 4), 97, 20);
        // Must precede setChecked, which has no effect on a button that is not checkable.
        b->setCheckable(true);
        // One pressed button lets the sheet's checked look be seen beside the normal one.
        b->setChecked(i == 0);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(false);
        // Disabled in its own right as well, so enabling the window again would not make the
        // button clickable.
        b->setEnabled(false);
    }
    // Needed when the panel is already on screen: Qt leaves a child added to a visible parent
    // hidden until it is shown.
    fenetre->show();
    return fenetre;
}
