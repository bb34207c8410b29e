/*
 * Keeps its own copy of a block's formula placements and lays it over another block, repeating it
 * where the target size allows. Copier fills the memory and Coller only reads it, so a target
 * overlapping the copied block can't disturb the source. Coller places a column in one range when
 * FormuleUnique finds a single formula throughout, else row by row. Effacer is independent of the
 * memory and clears by placing the empty formula. Row bounds are inclusive.
 */
#include "document/tableur/proprietecopier.h"

#include "core/base/langue/i18n.h"
#include "document/tableur/outilstableur.h"

#include <limits>
#include <stdexcept>

namespace {
// Cells one paste or clear may touch: more can only be a wrong selection.
constexpr int64_t kCellulesMax = 50'000'000;

void VerifieTaille(int64_t colonnes, int64_t lignes) {
    // The limit itself passes: 10 columns of 5,000,000 rows are accepted, one row more throws.
    // Callers check before their first placement, so a refused block leaves the target unchanged.
    if (lignes > 0 && colonnes > 0 && colonnes * lignes > kCellulesMax)
        throw std::runtime_error(i18n::_("Le bloc de cellules est trop grand"));
}
} // namespace

void TProprieteCopier::Copier(const TCollectionPositionFormule& aSource, const std::string& aListeIDFCourbe,
                              int32_t aDebutCopier, int32_t aFinCopier) {
    ListeIDFCourbe = tableur::Lignes(aListeIDFCourbe);
    DebutCopier = aDebutCopier;
    FinCopier = aFinCopier;
    MemoirePositionFormule.Clear();
    MemoirePositionFormule.OublieItems();
    // The whole formula list is taken so that each IndexFormule copied below still points at the
    // same text.
    MemoirePositionFormule.ListeFormule = aSource.ListeFormule;
    for (int i = 0; i < aSource.Count(); ++i) {
        const TPositionFormuleItem* p = aSource.Position(i);
        bool copiee = false;
        for (const auto& idf : ListeIDFCourbe)
            copiee = copiee || tableur::EgalSansCasse(idf, p->IDFCourbe);
        if (!copiee) continue;
        auto* q = static_cast<TPositionFormuleItem*>(MemoirePositionFormule.Add());
        MemoirePositionFormule.OublieItems();
        q->IDFCourbe = p->IDFCourbe;
        q->IndexFormule = p->IndexFormule;
        // Ranges are copied uncut, even where they reach past the copied rows; pasting reads only
        // rows DebutCopier to FinCopier.
        for (int k = 0; k < p->ListeDebutFin.Count(); ++k)
            q->ListeDebutFin.Ajoute(p->ListeDebutFin.DebutFin(k)->IndexDebut,
                                    p->ListeDebutFin.DebutFin(k)->IndexFin);
    }
}

void TProprieteCopier::Coller(TCollectionPositionFormule& aCible, const std::string& aListeIDFCourbe,
                              int32_t aDebutColler, int32_t aFinColler, bool aForceHauteur) const {
    const std::vector<std::string> cibles = tableur::Lignes(aListeIDFCourbe);
    const int64_t a = static_cast<int64_t>(ListeIDFCourbe.size());
    const int64_t b = static_cast<int64_t>(cibles.size());
    const int64_t hs = int64_t{FinCopier} - DebutCopier + 1;
    const int64_t ht = int64_t{aFinColler} - aDebutColler + 1;
    // A block with no rows has nothing to tile.
    if (a == 0 || hs <= 0) return;
    int64_t n;
    // With 2 columns copied, 6 target columns are all filled, while 5 are no multiple and only the
    // first 2 are. With 3 copied and 2 targeted, n is 2, which keeps cibles[i] within bounds.
    if (b % a == 0)
        n = b;
    else if (b > a)
        n = a;
    else
        n = b;
    // With 3 rows copied, a target of 6 rows gets two tiles, but one of 7 rows gets a single block
    // of 3. aForceHauteur fills exactly the 7 rows, the last tile being cut short.
    int64_t h = (ht > 0 && ht % hs == 0) ? ht : hs;
    if (aForceHauteur) h = ht;
    VerifieTaille(n, h);
    for (int64_t i = 0; i < n; ++i) {
        const std::string& source = ListeIDFCourbe[static_cast<size_t>(i % a)];
        // A copied block bearing one formula (or none) throughout is placed at once.
        std::string unique;
        if (h > 1 && int64_t{aDebutColler} + h - 1 <= std::numeric_limits<int32_t>::max() &&
            FormuleUnique(source, unique)) {
            aCible.PlacerPlage(cibles[static_cast<size_t>(i)], aDebutColler,
                               static_cast<int32_t>(aDebutColler + h - 1), unique);
            continue;
        }
        for (int64_t d = aDebutColler; d < int64_t{aDebutColler} + h; ++d) {
            // Rows 10 to 12 pasted at 20: row 24 reads 10 + 4 % 3 = 11.
            const int64_t ligneSource = DebutCopier + (d - aDebutColler) % hs;
            const std::string f =
                MemoirePositionFormule.FormuleCase(source, static_cast<int32_t>(ligneSource));
            aCible.PlacerFormule(cibles[static_cast<size_t>(i)], static_cast<int32_t>(d), f);
        }
    }
}

void TProprieteCopier::Effacer(TCollectionPositionFormule& aSource, const std::string& aListeIDFCourbe,
                               int32_t aDebut, int32_t aFin) {
    const std::vector<std::string> colonnes = tableur::Lignes(aListeIDFCourbe);
    VerifieTaille(static_cast<int64_t>(colonnes.size()), int64_t{aFin} - aDebut + 1);
    for (const auto& idf : colonnes)
        aSource.PlacerPlage(idf, aDebut, aFin, "");
}

// For copied rows 5 to 9, a range 3 to 12 answers true and a range 3 to 7 false. When the first
// row has no formula, one range touching the block is enough to answer false. The text in formule
// counts only when the answer is true.
bool TProprieteCopier::FormuleUnique(const std::string& source, std::string& formule) const {
    const TCollectionPositionFormule& m = MemoirePositionFormule;
    int item = -1, plage = -1;
    if (m.RechercheCase(source, DebutCopier, item, plage)) {
        formule = m.TexteFormule(*m.Position(item));
        return m.Position(item)->ListeDebutFin.DebutFin(plage)->IndexFin >= FinCopier;
    }
    formule.clear();
    for (int i = 0; i < m.Count(); ++i) {
        const TPositionFormuleItem* p = m.Position(i);
        if (p->IDFCourbe != source) continue;
        for (int k = 0; k < p->ListeDebutFin.Count(); ++k)
            if (p->ListeDebutFin.DebutFin(k)->IndexDebut <= FinCopier &&
                p->ListeDebutFin.DebutFin(k)->IndexFin >= DebutCopier)
                return false;
    }
    return true;
}
