// Which work-plan window each tab of the main window's tab strip shows: entry t holds the index, in
// the work plan's list, of the window of tab t.
#pragma once

#include <vector>

class TLiaisonClasseurFenetre {
public:
    // Inserts the window index at the tab position (appended past the end).
    void Ajoute(int aTabIndex, int aFenetreIndex);
    // Removes the entry holding that window index.
    void Supprime(int aFenetreIndex);
    // Position of the window index; -1 when it has no tab.
    int Fen2Tab(int aFenetreIndex) const;
    // Window index of the tab; -1 outside the tabs.
    int Tab2Fen(int aTabIndex) const;
    int Nombre() const { return static_cast<int>(fFenetreIndex.size()); }
    void Clear() { fFenetreIndex.clear(); }

private:
    std::vector<int> fFenetreIndex;
};
