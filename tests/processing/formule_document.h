// A small in-memory document (curves, constants) for the engine tests, built on the stand-ins.
#pragma once

#include "core/base/texte/fctguid.h"
#include "tests/processing/formule_fauxdocument.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace doc_test {

// Raises the letters a to z by 32 codes, so 'k' (107) becomes 'K' (75); other bytes, accented
// letters included, stay as they are. The argument is a copy, so the caller's string is unchanged.
inline std::string Maj(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

// A column held in memory. It overrides the names, the unit, the data access and four statistics;
// whatever else is asked of it still fails through TFauxCourbe1D.
struct TColonne : TFauxCourbe1D {
    std::string nom, unite;
    // Shows up through Get_NomAvecIndex and nowhere else: Get_NumeroIndex is not overridden and
    // keeps failing.
    int index = 1;
    TSafeArrayDouble valeurs;
    TGUID idf = CreeGuid();
    // Set to true by a test to make the four statistics fail while names and values stay readable.
    bool echecStatistique = false;

    // The comma operator does the assignment first and then yields S_OK, which is what the method
    // returns. The short getters and setters below use the same form.
    HRESULT Get_IDF(TGUID* out) noexcept override { return *out = idf, S_OK; }
    HRESULT Get_Nom(std::string* out) noexcept override { return *out = nom, S_OK; }
    // With nom "U" and index 1 this gives "U{1}".
    HRESULT Get_NomAvecIndex(std::string* out) noexcept override { return *out = nom + "{" + std::to_string(index) + "}", S_OK; }
    HRESULT Set_Nom(const std::string& n) noexcept override { return nom = n, S_OK; }
    HRESULT Get_Unite(std::string* out) noexcept override { return *out = unite, S_OK; }
    HRESULT Set_Unite(const std::string& u) noexcept override { return unite = u, S_OK; }
    // Gives the address of the column's own array, not a copy, so what is written through it
    // changes the column, and the column must outlive the pointer.
    HRESULT Get_Data(PSafeArray* out) noexcept override { return *out = &valeurs, S_OK; }
    HRESULT Get_NbData(int32_t* out) noexcept override { return *out = valeurs.Length(), S_OK; }
    HRESULT Set_NbData(int32_t n) noexcept override {
        return valeurs.Redim(static_cast<size_t>(n)) ? S_OK : E_UNEXPECTED;
    }
    HRESULT Get_Valeur(int32_t i, double* out) noexcept override {
        return *out = valeurs[static_cast<size_t>(i)], S_OK;
    }
    // Common path of the four statistics. The simulated failure is thrown inside SafeCall, whose
    // HRESULT is returned, because an exception leaving the noexcept callers would end the
    // program. On that path out is not written.
    template <class F> HRESULT Statistique(double* out, F f) {
        if (echecStatistique) return SafeCall([] { throw std::runtime_error("colonne illisible"); });
        double r = f();
        *out = r;
        return S_OK;
    }
    HRESULT Get_DataMax(double* out) noexcept override {
        return Statistique(out, [&] {
            // Starting from minus infinity lets the first number win. fmax ignores a NaN operand,
            // so {1, NaN, 3} gives 3, and an empty or all-NaN column gives minus infinity.
            double m = -INFINITY;
            for (size_t i = 0; i < valeurs.Size(); ++i)
                m = std::fmax(m, valeurs[i]);
            return m;
        });
    }
    HRESULT Get_DataMin(double* out) noexcept override {
        return Statistique(out, [&] {
            // Mirror of the maximum: {4, NaN, 2} gives 2, and a column without numbers gives plus
            // infinity.
            double m = INFINITY;
            for (size_t i = 0; i < valeurs.Size(); ++i)
                m = std::fmin(m, valeurs[i]);
            return m;
        });
    }
    // Divides by the full size, so {1, 2, 6} gives 3. Unlike the extremes, one NaN makes the whole
    // result NaN, and so does an empty column (0/0).
    HRESULT Get_DataMoy(double* out) noexcept override {
        return Statistique(out, [&] {
            double s = 0;
            for (size_t i = 0; i < valeurs.Size(); ++i)
                s += valeurs[i];
            return s / valeurs.Size();
        });
    }
    // Root of the mean of the squares: {1, 7} gives sqrt((1 + 49) / 2) = 5.
    HRESULT Get_DataEff(double* out) noexcept override {
        return Statistique(out, [&] {
            double s = 0;
            for (size_t i = 0; i < valeurs.Size(); ++i)
                s += valeurs[i] * valeurs[i];
            return std::sqrt(s / valeurs.Size());
        });
    }
};

// Pairs two columns, created along with it, so Get_X and Get_Y have something to give at once. Its
// identifier is separate from those of its columns.
struct TCourbe : TFauxCourbe2D {
    ComPtr<TColonne> x = TExceptionCOM::Create<TColonne>();
    ComPtr<TColonne> y = TExceptionCOM::Create<TColonne>();
    TGUID idf = CreeGuid();
    HRESULT Get_IDF(TGUID* out) noexcept override { return *out = idf, S_OK; }
    HRESULT Get_X(ICourbe1D** out) noexcept override { return ComOut(out, ComPtr<ICourbe1D>(x.Get())), S_OK; }
    HRESULT Get_Y(ICourbe1D** out) noexcept override { return ComOut(out, ComPtr<ICourbe1D>(y.Get())), S_OK; }
};

struct TCourbes : TFauxCourbes2D {
    std::vector<ComPtr<TCourbe>> liste;
    // Searches from the end, so the curve added last wins when names repeat, whatever their case.
    // An unknown name gives S_OK with a null curve: callers must test the pointer, not the result
    // code.
    HRESULT RechercherCourbe(const std::string& nom, ICourbe2D** out) noexcept override {
        *out = nullptr;
        for (auto it = liste.rbegin(); it != liste.rend(); ++it)
            if (Maj((*it)->y->nom) == Maj(nom)) return ComOut(out, ComPtr<ICourbe2D>(it->Get())), S_OK;
        return S_OK;
    }
    HRESULT Get_NbElement(int32_t* out) noexcept override { return *out = static_cast<int32_t>(liste.size()), S_OK; }
    // The index counts from 0 and must be below Get_NbElement.
    HRESULT Get_Courbe(int32_t i, ICourbe2D** out) noexcept override {
        return ComOut(out, ComPtr<ICourbe2D>(liste.at(static_cast<size_t>(i)).Get())), S_OK;
    }
    // True for exactly one match; an absent name gives false just as a repeated one does.
    HRESULT NomUnique(const std::string& nom, WordBool* out) noexcept override {
        const auto n = std::count_if(liste.begin(), liste.end(), [&](const auto& c) { return Maj(c->y->nom) == Maj(nom); });
        return *out = ToWordBool(n == 1), S_OK;
    }
    // Same search as RechercherCourbe, but on the abscissa's name. Curves added with the default
    // "t" share it, so the latest of them is returned.
    HRESULT RechercherCourbeEx(const std::string& nom, ICourbe2D** out) noexcept override {
        *out = nullptr;
        for (auto it = liste.rbegin(); it != liste.rend(); ++it)
            if (Maj((*it)->x->nom) == Maj(nom)) return ComOut(out, ComPtr<ICourbe2D>(it->Get())), S_OK;
        return S_OK;
    }
};

struct TConstantesTest : TFauxConstantes {
    std::vector<std::pair<std::string, double>> liste;
    // Ignores case and returns -1 when the name is absent; the other methods build on that value.
    int Index(const std::string& nom) const {
        for (size_t i = 0; i < liste.size(); ++i)
            if (Maj(liste[i].first) == Maj(nom)) return static_cast<int>(i);
        return -1;
    }
    // Test-side setter. An existing constant keeps its place and spelling: Fixe("k", 2) then
    // Fixe("K", 5) leaves one entry, "k", worth 5.
    void Fixe(const std::string& nom, double v) {
        int i = Index(nom);
        if (i < 0)
            liste.emplace_back(nom, v);
        else
            liste[static_cast<size_t>(i)].second = v;
    }
    HRESULT Existe(const std::string& nom, WordBool* out) noexcept override {
        return *out = ToWordBool(Index(nom) >= 0), S_OK;
    }
    HRESULT IndexConstante(const std::string& nom, int32_t* out) noexcept override {
        return *out = Index(nom), S_OK;
    }
    // An index outside the list gives NaN with S_OK. The sign is tested before the cast, since -1
    // as size_t would be a huge number.
    HRESULT ListeValeur(int32_t i, double* out) noexcept override {
        *out = i >= 0 && static_cast<size_t>(i) < liste.size() ? liste[static_cast<size_t>(i)].second : NAN;
        return S_OK;
    }
    HRESULT Get_ValeurParNom(const std::string& nom, double* out) noexcept override {
        int i = Index(nom);
        *out = i < 0 ? NAN : liste[static_cast<size_t>(i)].second;
        return S_OK;
    }
};

struct TDocument : TFauxEdition {
    ComPtr<TCourbes> courbes = TExceptionCOM::Create<TCourbes>();
    ComPtr<TConstantesTest> constantes = TExceptionCOM::Create<TConstantesTest>();
    HRESULT Courbes(ICourbes2D** out) noexcept override {
        return ComOut(out, ComPtr<ICourbes2D>(courbes.Get())), S_OK;
    }
    HRESULT Constantes(IConstantes** out) noexcept override {
        return ComOut(out, ComPtr<IConstantes>(constantes.Get())), S_OK;
    }

    // A curve named nomY of the values given, its abscissa nomX holding 0, 1, 2 ...
    TCourbe& Ajoute(const std::string& nomY, const std::vector<double>& y, const std::string& nomX = "t") {
        ComPtr<TCourbe> c = TExceptionCOM::Create<TCourbe>();
        c->y->nom = nomY;
        c->x->nom = nomX;
        c->x->unite = "s";
        // Both columns get their size before the loop, which writes by index.
        c->y->valeurs.Redim(y.size());
        c->x->valeurs.Redim(y.size());
        for (size_t i = 0; i < y.size(); ++i) {
            c->y->valeurs[i] = y[i];
            c->x->valeurs[i] = static_cast<double>(i);
        }
        courbes->liste.push_back(c);
        // The reference stays valid when the list grows, because the list holds pointers and the
        // curve itself does not move.
        return *c;
    }
};

} // namespace doc_test
