// Where each spreadsheet formula stands: per column and formula, a set of row ranges.
#pragma once

#include "core/base/xml/collection.h"
#include "document/tableur/managerordrecalcul.h"

#include <cstdint>
#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

class TDebutFinItem : public TCollectionItem {
    PIROX_CLASSE_PERSISTANTE
public:
    int32_t IndexDebut = 0;
    int32_t IndexFin = 0;
    // The smaller value becomes the start.
    void Affecte(int32_t a, int32_t b);
    bool Contient(int32_t ligne) const { return ligne >= IndexDebut && ligne <= IndexFin; }
};

// Row ranges of one column and formula; they do not overlap and are kept in no particular order.
class TCollectionDebutFin : public TCollection {
    PIROX_CLASSE_PERSISTANTE
public:
    TCollectionDebutFin();
    // Every item is of the item class (the collection refuses others).
    TDebutFinItem* DebutFin(int index) const { return static_cast<TDebutFinItem*>(Items(index)); }
    TDebutFinItem* Ajoute(int32_t debut, int32_t fin);
    // The range holding the row; -1 when none.
    int RechercheDebutFin(int32_t ligne) const;
    // Takes the row out of range k (the parts before and after it stay when not empty).
    void SupprimeIndex(int k, int32_t ligne);
    // Merges range k with the ranges that touch it.
    void TasseLeGroupe(int k);
    // Adds one row, lengthening a range that ends just above or starts just below it when there is
    // one.
    void AjouteLigne(int32_t ligne);
    // Row insertion and deletion at a row, one row at a time.
    void InsereLigne(int32_t ligne);
    void SupprimeLigne(int32_t ligne);
};

class TPositionFormuleItem : public TCollectionItem {
    PIROX_CLASSE_PERSISTANTE
public:
    std::string IDFCourbe;
    int32_t IndexFormule = 0;
    TCollectionDebutFin ListeDebutFin;
};

class TCollectionPositionFormule : public TCollection {
    PIROX_CLASSE_PERSISTANTE
public:
    TCollectionPositionFormule();
    explicit TCollectionPositionFormule(TManagerDesMoteurDeCalCul::TFabriqueMoteur fabrique);

    TPositionFormuleItem* Position(int index) const { return static_cast<TPositionFormuleItem*>(Items(index)); }

    std::vector<std::string> ListeFormule;
    // Whoever holds the order may change it: the cell last typed is forgotten.
    TManagerOrdreCalcul& OrdreCalcul() {
        OublieSuite();
        return FOrdreCalcul;
    }

    // The formula text of a placement; empty for an index outside the list.
    std::string TexteFormule(const TPositionFormuleItem& item) const;
    // The formula of the cell (column compared exactly), empty when none.
    std::string FormuleCase(const std::string& idf, int32_t ligne) const;
    // The same, null when none.
    const std::string* TexteCase(const std::string& idf, int32_t ligne) const;
    // Places (or with an empty text removes) the formula of one cell and registers it with the
    // calculation order.
    void PlacerFormule(const std::string& idf, int32_t ligne, const std::string& formule);
    // A formula typed on the row under the cell last placed, in the same column with the same text,
    // when nothing lies at or below that row: both range lists lengthened at once, as PlacerFormule
    // leaves them. False when the cell needs PlacerFormule (nothing changed).
    bool ProlongeSuite(const std::string& idf, int32_t ligne, const std::string& formule);
    // The part of ProlongeSuite that needs no check: the next row of the column and text lengthened
    // last, up to the bound where no row can close a cycle. False when the cell needs ProlongeSuite
    // (nothing changed). Cheap enough to run before anything else at each typed cell.
    bool ProlongeVite(const std::string& idf, int32_t ligne, const std::string& formule) {
        if (!FSuite.Sure || int64_t{FSuite.Ligne} + 1 != ligne || ligne > FSuite.Limite ||
            !MemesOctets(formule, FSuite.Formule) || !MemesOctets(idf, FSuite.Idf))
            return false;
        // The rows the range reads are noted once, when the typing down the column stops.
        FSuite.Fin->IndexFin = ligne;
        FSuite.Ordre->fin = ligne;
        FSuite.Ligne = ligne;
        FSuite.ANoter = true;
        return true;
    }
    // To be called by every change of the placements or of the calculation order other than
    // PlacerFormule and ProlongeSuite.
    void OublieSuite() {
        if (FMontee.Plage) AppliqueMontee();
        if (FSuite.ANoter) {
            FSuite.ANoter = false;
            FOrdreCalcul.Prolonge(*FSuite.Ordre, FSuite.Ordre->fin);
        }
        FSuite.Sure = false;
    }
    // The same for rows debut to fin at once, as placing each row in ascending order would leave them
    // (a refused row stops there).
    void PlacerPlage(const std::string& idf, int32_t debut, int32_t fin, const std::string& formule);
    // Rows fin up to debut typed one after the other with the formula, as PlacerFormule row by row
    // (from the last) leaves them: a row already holding the text is left alone, a refused row stops
    // there with its error. Rows below a placed one holding nothing in the column are added to its
    // range at once when no cycle can close through them. Each changed row is handed to apres once
    // placed (nullptr: nobody told, the rows of such a range joined in one step); premier and dernier
    // follow the lowest and highest changed rows (-1 for none).
    template <class FApres>
    void PlacerPlageDepuisLeBas(const std::string& idf, int32_t debut, int32_t fin, const std::string& formule,
                                FApres&& apres, int32_t& premier, int32_t& dernier) {
        constexpr bool annonce = !std::is_null_pointer_v<std::remove_cvref_t<FApres>>;
        premier = dernier = -1;
        OublieSuite();
        int64_t r = fin;
        for (;;) {
            r = LigneAChanger(idf, debut, r, formule);
            if (r < debut) return;
            const int32_t ligne = static_cast<int32_t>(r);
            PlacerFormule(idf, ligne, formule);
            premier = ligne;
            if (dernier < 0) dernier = ligne;
            if constexpr (annonce) apres(ligne);
            --r;
            // Looked up again: the receiver may have changed anything.
            TDebutFinItem* d = nullptr;
            TPlageFormule* p = nullptr;
            const int32_t bas = BasMontee(idf, debut, ligne - 1, formule, d, p);
            if (bas >= ligne) continue;
            CommenceMontee(*p, ligne);
            if constexpr (annonce) {
                // Row after row, each told once it holds the formula.
                for (int32_t k = ligne - 1; k >= bas; --k) {
                    d->IndexDebut = k;
                    FMontee.Debut = k;
                    premier = k;
                    r = int64_t{k} - 1;
                    apres(k);
                    // Any change of the spreadsheet applied the rows placed so far.
                    if (!FMontee.Plage) break;
                }
            } else {
                d->IndexDebut = bas;
                FMontee.Debut = bas;
                premier = bas;
                r = int64_t{bas} - 1;
            }
            OublieSuite();
        }
    }
    // The item and range holding the cell; false when none.
    bool RechercheCase(const std::string& idf, int32_t ligne, int& item, int& plage) const;
    // The item of the column and formula index; -1 when none.
    int RechercheFormule(const std::string& idf, int32_t indexFormule) const;
    // Index of the text in the formula list (letter case ignored), appended when absent.
    int32_t IndexFormuleAjoute(const std::string& formule);
    // Report of the formula list and the placements, each line ended by CR LF.
    std::string Extraction() const;
    // Registers every placement with the calculation order (after a load).
    void EnregistreTout();
    // To be called after items are added or deleted, or the formula list changed, from outside.
    void OublieItems() {
        FItemsValides = false;
        FDerniereFormule = SIZE_MAX;
        OublieSuite();
    }

private:
    void RetireCase(const std::string& idf, int32_t ligne);
    // Rows debut to fin of the column out of every range (items left without range deleted).
    void RetirePlage(const std::string& idf, int32_t debut, int32_t fin);

    // Indexes of the items of the column (collection order), kept for the column last asked.
    const std::vector<int>& ItemsDe(const std::string& idf) const;

    TManagerOrdreCalcul FOrdreCalcul;
    mutable std::string FItemsIdf;
    mutable std::vector<int> FItems;
    mutable int FItemsNombre = -1;
    mutable bool FItemsValides = false;
    // The formula index last found.
    mutable size_t FDerniereFormule = 0;
    // The cell last placed: its item (and position in the collection), range and row. Sure: the
    // row was lengthened by ProlongeSuite and nothing else changed since, so the next row of the same
    // column and text only needs its cycle check.
    struct TSuite {
        const TPositionFormuleItem* Item = nullptr;
        int Index = -1;
        int Plage = -1;
        int32_t Ligne = -1;
        bool Sure = false;
        // The range's rows are not yet noted in the calculation order.
        bool ANoter = false;
        std::string Idf, Formule;
        TPlageFormule* Ordre = nullptr;
        TDebutFinItem* Fin = nullptr;
        // The last row the range can take with no cycle check.
        int32_t Limite = -1;
    };
    TSuite FSuite;
    // A range growing upwards row by row in the placements; the calculation order still starts it
    // at its former row until AppliqueMontee.
    struct TMontee {
        TPlageFormule* Plage = nullptr;
        int32_t Debut = 0;
    };
    TMontee FMontee;
    void AppliqueMontee();
    // The lowest row up to which the range holding row ligne + 1 can be lengthened down at once, the
    // rows between holding nothing; ligne + 1 when none. Sets the ranges to lengthen.
    int32_t BasMontee(const std::string& idf, int32_t debut, int32_t ligne, const std::string& formule,
                      TDebutFinItem*& fin, TPlageFormule*& plage);
    // The range grows upwards from its start ligne, both lists left for AppliqueMontee.
    void CommenceMontee(TPlageFormule& plage, int32_t ligne) {
        OublieSuite();
        FSuite.Item = nullptr;
        FMontee = {&plage, ligne};
    }
    // The highest row of debut to r whose text differs from the formula (rows sharing a range, or
    // holding nothing for an empty text, passed over at once); below debut when none.
    int64_t LigneAChanger(const std::string& idf, int32_t debut, int64_t r, const std::string& formule) const;
    void NoteSuite(const std::string& idf, int32_t ligne);
    // Texts compared word by word, with no library call (memcmp costs a fifth more per typed cell): the
    // blocks of a text, the last one overlapping the one before, are all compared before one test.
    static bool MemesOctets(const std::string& a, const std::string& b) {
        const size_t n = a.size();
        if (n != b.size()) return false;
        const char* p = a.data();
        const char* q = b.data();
        auto mot = [](const char* x) {
            uint64_t m;
            std::memcpy(&m, x, sizeof m);
            return m;
        };
        auto mot4 = [](const char* x) {
            uint32_t m;
            std::memcpy(&m, x, sizeof m);
            return m;
        };
#ifdef __SSE2__
        if (n >= 16) {
            auto egaux = [&](size_t i) {
                return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)),
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + i)));
            };
            // Up to 32 bytes (and 48, a column's identifier) without a loop.
            __m128i tous = _mm_and_si128(egaux(0), egaux(n - 16));
            if (n > 32) {
                tous = _mm_and_si128(tous, egaux(16));
                for (size_t i = 32; i + 16 < n; i += 16)
                    tous = _mm_and_si128(tous, egaux(i));
            }
            return _mm_movemask_epi8(tous) == 0xFFFF;
        }
#endif
        if (n >= 8) {
            uint64_t ecart = mot(p + n - 8) ^ mot(q + n - 8);
            for (size_t i = 0; i + 8 < n; i += 8)
                ecart |= mot(p + i) ^ mot(q + i);
            return ecart == 0;
        }
        if (n >= 4) return ((mot4(p) ^ mot4(q)) | (mot4(p + n - 4) ^ mot4(q + n - 4))) == 0;
        for (size_t i = 0; i < n; ++i)
            if (p[i] != q[i]) return false;
        return true;
    }
};
