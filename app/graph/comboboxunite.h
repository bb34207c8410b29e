// The unit list of the property windows: the unit names (the maker's translated, the user's as typed),
// the maker's first (no unit) then the others sorted in the language shown, positions turned into unit
// identifiers and back, and completion as the user types.
#pragma once

#include <QComboBox>

#include <cstdint>
#include <string>

struct IUnites;

// Fills a list with the unit names as the property windows' lists show them, each entry holding its
// position in the library's lists (the maker's, then the user's) as its data.
void RemplitListeUnites(QComboBox& c, IUnites* u);

class TComboBoxUnite : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBoxUnite(QWidget* parent = nullptr);

    // Fills the list with the document's user unit names (nothing without a document).
    void Remplir();
    // Shows the unit of that identifier; the first entry for an unknown or empty one.
    void AfficheUnite(const std::string& aIDF);
    // The identifier of the unit shown: the entry whose text is the list's text, the last entry when
    // the text matches none.
    std::string IDFUnite() const;
    // The list's text is exactly one of its entries.
    bool TexteDansListe() const;
    // Completion of a typed text: the first entry beginning with it (letter case ignored) is selected
    // with the list dropped down, unless the text is exactly that entry or no entry begins with it, in
    // which case the list closes.
    void Complete(const QString& aTexte);
    bool ListeOuverte() const { return FOuverte; }
    // The entry of the unit at that position of the library's lists (the maker's, then the user's);
    // the entries after the first are sorted in the language shown (-1 when none).
    int EntreeDePosition(int32_t position) const;

    void showPopup() override;
    void hidePopup() override;

signals:
    // The list was dropped down, or closed (after a choice or a completed text).
    void Ouverte();
    void Fermee();

private:
    bool FOuverte = false;
    bool FCompletionEnCours = false;
};
