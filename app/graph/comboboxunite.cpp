/*
 * Fills an editable list with unit names and converts between what it shows and the unit library's
 * own numbering. Sorting separates an entry's row from its library position, so the position
 * travels as the entry's data and lookups go through it, not through the row. Typing leads to
 * Complete, which selects an entry and opens or closes the list; the popup overrides keep the open
 * flag and tell listeners.
 */
#include "app/graph/comboboxunite.h"

#include "app/graph/servicesgraphe.h"
#include "app/main/langue/traducteurfiches.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/fctguid.h"
#include "shared/unites.h"

#include <QAbstractItemView>
#include <QCollator>
#include <QLineEdit>
#include <QScrollBar>

#include <algorithm>
#include <vector>

namespace {

// The list's lines, each with its position in the library's lists (counted from `premier`); the
// maker's names in the language shown.
void AjouteLignes(std::vector<std::pair<QString, int32_t>>& lignes, const std::string& texte, bool traduire) {
    // Numbering continues from the lines already there, so a second call carries on after the
    // first list. An empty line still takes a number, which keeps later positions in step with the
    // library.
    size_t d = 0;
    while (d < texte.size()) {
        size_t f = texte.find('\n', d);
        if (f == std::string::npos) f = texte.size();
        std::string l = texte.substr(d, f - d);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lignes.emplace_back(QString::fromStdString(traduire ? i18n::_(l) : l), static_cast<int32_t>(lignes.size()));
        d = f + 1;
    }
}

} // namespace

TComboBoxUnite::TComboBoxUnite(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    // A typed text must not become an entry: it would carry no library position.
    setInsertPolicy(QComboBox::NoInsert);
    // Completion is the list's own (Complete), not Qt's.
    setCompleter(nullptr);
    setMaxVisibleItems(20);
    // textEdited comes from the user's typing and not from a text set by code, so the text
    // Complete puts in does not start another completion.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) { Complete(t); });
}

void TComboBoxUnite::Remplir() {
    const QSignalBlocker b(this);
    clear();
    if (const ComPtr<IUnites> u = ManagerUnites()) RemplitListeUnites(*this, u.Get());
}

void RemplitListeUnites(QComboBox& c, IUnites* u) {
    c.clear();
    if (!u) return;
    std::string l1, l2;
    OleCheck(u->Get_ListeNoms(1, &l1));
    OleCheck(u->Get_ListeNoms(2, &l2));
    std::vector<std::pair<QString, int32_t>> lignes;
    AjouteLignes(lignes, l1, true);
    AjouteLignes(lignes, l2, false);
    // Sorted in the language shown after the maker's first unit (no unit); each entry keeps its
    // position in the library's lists.
    QCollator ordre(LocaleDuProgramme());
    ordre.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(lignes.begin() + (lignes.empty() ? 0 : 1), lignes.end(),
                     [&ordre](const auto& a, const auto& b) { return ordre.compare(a.first, b.first) < 0; });
    for (const auto& [nom, position] : lignes) c.addItem(nom, position);
    // The dropped-down list wide enough for the longest name.
    c.view()->setTextElideMode(Qt::ElideNone);
    c.view()->setMinimumWidth(c.view()->sizeHintForColumn(0) + c.view()->verticalScrollBar()->sizeHint().width() + 8);
}

int TComboBoxUnite::EntreeDePosition(int32_t position) const {
    return findData(position);
}

void TComboBoxUnite::AfficheUnite(const std::string& aIDF) {
    int32_t position = -1;
    if (const ComPtr<IUnites> u = ManagerUnites())
        if (Failed(u->RetrouveIndexUniteText(aIDF, &position))) position = -1;
    const QSignalBlocker b(this);
    // With 5 entries, position -1 becomes 0 and position 9 becomes 4; the result is then searched
    // in the entries' data, because position 4 may sit on another row after sorting.
    const int entree = EntreeDePosition(std::clamp(position, 0, std::max(0, count() - 1)));
    setCurrentIndex(count() == 0 ? -1 : std::max(entree, 0));
}

bool TComboBoxUnite::TexteDansListe() const {
    return findText(currentText(), Qt::MatchExactly) >= 0;
}

std::string TComboBoxUnite::IDFUnite() const {
    const int i = findText(currentText(), Qt::MatchExactly);
    // The library's last unit when the text matches none.
    const int32_t position = i < 0 ? count() - 1 : itemData(i).toInt();
    // The null identifier is the answer for an empty list, for no unit library and for a failed
    // read.
    std::string idf = GUIDToString(TGUID{});
    if (position < 0) return idf;
    if (const ComPtr<IUnites> u = ManagerUnites())
        if (Failed(u->Get_IDFUnite(position, &idf))) idf = GUIDToString(TGUID{});
    return idf;
}

void TComboBoxUnite::Complete(const QString& aTexte) {
    if (FCompletionEnCours || !isVisible()) return;
    FCompletionEnCours = true;
    const QString tape = aTexte.toUpper();
    int i = 0;
    while (i < count() - 1 && !itemText(i).toUpper().startsWith(tape)) ++i;
    // The search stops on the last entry even without a match, so the beginning is tested again
    // here.
    if (count() > 0 && itemText(i).toUpper().startsWith(tape) && itemText(i) != aTexte) {
        // Puts the whole entry in the edit box: typing "vo" with an entry "Volt" shows "Volt" with
        // "lt" selected.
        setCurrentIndex(i);
        // The completed end stays selected, so that typing on replaces it.
        lineEdit()->setSelection(static_cast<int>(aTexte.size()), static_cast<int>(itemText(i).size() - aTexte.size()));
        showPopup();
    } else {
        hidePopup();
    }
    FCompletionEnCours = false;
}

void TComboBoxUnite::showPopup() {
    // Set before the signal, so that a listener asking ListeOuverte already gets true.
    FOuverte = true;
    emit Ouverte();
    QComboBox::showPopup();
}

void TComboBoxUnite::hidePopup() {
    QComboBox::hidePopup();
    FOuverte = false;
    emit Fermee();
}
