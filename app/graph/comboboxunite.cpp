#include "app/graph/comboboxunite.h"

#include "app/graph/servicesgraphe.h"
#include "core/base/texte/fctguid.h"
#include "shared/unites.h"

#include <QLineEdit>

#include <algorithm>

namespace {

void AjouteLignes(QComboBox& c, const std::string& texte) {
    size_t d = 0;
    while (d < texte.size()) {
        size_t f = texte.find('\n', d);
        if (f == std::string::npos) f = texte.size();
        std::string l = texte.substr(d, f - d);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        c.addItem(QString::fromStdString(l));
        d = f + 1;
    }
}

} // namespace

TComboBoxUnite::TComboBoxUnite(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Completion is the list's own (Complete), not Qt's.
    setCompleter(nullptr);
    setMaxVisibleItems(20);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) { Complete(t); });
}

void TComboBoxUnite::Remplir() {
    const QSignalBlocker b(this);
    clear();
    const ComPtr<IUnites> u = ManagerUnites();
    if (!u) return;
    std::string l1, l2;
    OleCheck(u->Get_ListeNoms(1, &l1));
    OleCheck(u->Get_ListeNoms(2, &l2));
    AjouteLignes(*this, l1);
    AjouteLignes(*this, l2);
}

void TComboBoxUnite::AfficheUnite(const std::string& aIDF) {
    int32_t position = -1;
    if (const ComPtr<IUnites> u = ManagerUnites())
        if (Failed(u->RetrouveIndexUniteText(aIDF, &position))) position = -1;
    const QSignalBlocker b(this);
    setCurrentIndex(count() == 0 ? -1 : std::clamp(position, 0, count() - 1));
}

bool TComboBoxUnite::TexteDansListe() const {
    return findText(currentText(), Qt::MatchExactly) >= 0;
}

std::string TComboBoxUnite::IDFUnite() const {
    int i = findText(currentText(), Qt::MatchExactly);
    if (i < 0) i = count() - 1;
    std::string idf = GUIDToString(TGUID{});
    if (i < 0) return idf;
    if (const ComPtr<IUnites> u = ManagerUnites())
        if (Failed(u->Get_IDFUnite(i, &idf))) idf = GUIDToString(TGUID{});
    return idf;
}

void TComboBoxUnite::Complete(const QString& aTexte) {
    if (FCompletionEnCours || !isVisible()) return;
    FCompletionEnCours = true;
    const QString tape = aTexte.toUpper();
    int i = 0;
    while (i < count() - 1 && !itemText(i).toUpper().startsWith(tape)) ++i;
    if (count() > 0 && itemText(i).toUpper().startsWith(tape) && itemText(i) != aTexte) {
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
    FOuverte = true;
    emit Ouverte();
    QComboBox::showPopup();
}

void TComboBoxUnite::hidePopup() {
    QComboBox::hidePopup();
    FOuverte = false;
    emit Fermee();
}
