// Test helpers of the document library: a callback that records every notification, and a document
// made by the library's export, initialised with it and cleaned on exit.
#pragma once

#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/unites.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

// Gives the tests a ready document and the means to observe it. DocumentTest obtains the document
// from Fct_Create, initialises it with a callback that stores what it receives, and releases the
// parts before cleaning the document itself. The interfaces report through HRESULT and output
// parameters; the helpers pass these results to OleCheck, which raises, and hand back plain
// values, while Echec turns a raised error into a pair that a test can compare.
extern "C" void Fct_Create(IUnknown** out);

// A file of the temporary folder named for this process, so that test programs running at the same
// time never share it.
inline std::string FichierTemporaire(const std::string& nom) {
    // For process 1234 and the name a.xml this gives 1234-a.xml. The same name used twice in one
    // process gives the same path, and the caller removes the file.
    return (std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + nom)).string();
}

struct TNotification {
    int32_t P1, P2;
    std::string P3;
    int32_t Type;
    bool operator==(const TNotification& o) const {
        return P1 == o.P1 && P2 == o.P2 && P3 == o.P3 && Type == o.Type;
    }
};

// Lets the test framework print a readable notification when a comparison fails.
inline std::ostream& operator<<(std::ostream& os, const TNotification& n) {
    return os << "(" << n.P1 << ", " << n.P2 << ", \"" << n.P3 << "\", " << n.Type << ")";
}

class TCallBackEnregistreur : public TExceptionCOM, public ICallBackEdition {
public:
    PIROX_COM_OBJECT(ICallBackEdition)
    HRESULT Avertir(int32_t p1, int32_t p2, const std::string& p3, int32_t type) noexcept override {
        return SafeCall([&] {
            // Recorded before the refusal below, so a test can still see the notification that was
            // refused. The method is noexcept, so SafeCall must stop the exception and give its
            // error as the result.
            Recues.push_back({p1, p2, p3, type});
            if (Echec) throw EOleSysError("refusé", CODE_AVERTISSEMENT);
        });
    }
    HRESULT OnQuestionReponse(int32_t genre, int32_t typeDialogue, int32_t boutons, const std::string& texte,
                              int32_t* reponse, WordBool* accepte, std::string* valeur, int32_t*) noexcept override {
        // Kept as kind/dialog/buttons/text in one string, so a test can check a whole question
        // with one comparison. The answer is fixed, and outputs passed as null are skipped.
        Questions.push_back(std::to_string(genre) + "/" + std::to_string(typeDialogue) + "/" + std::to_string(boutons) +
                            "/" + texte);
        if (reponse) *reponse = 6;
        if (accepte) *accepte = WB_TRUE;
        if (valeur) *valeur = "réponse";
        return S_OK;
    }
    HRESULT Test() noexcept override { return S_OK; }

    std::vector<TNotification> Recues;
    std::vector<std::string> Questions;
    bool Echec = false;
};

inline std::string GuidTexte(const TGUID& g) {
    // The text takes 38 characters and the final zero, so 40 bytes are enough. Digits are
    // upper-case and padded with zeros, which makes the strings comparable.
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.D1, g.D2, g.D3, g.D4[0],
                  g.D4[1], g.D4[2], g.D4[3], g.D4[4], g.D4[5], g.D4[6], g.D4[7]);
    return buf;
}
inline const std::string GuidNulTexte = "{00000000-0000-0000-0000-000000000000}";

// A document initialised with a recording callback (no processing root).
class DocumentTest : public ::testing::Test {
public:
    void SetUp() override {
        IUnknown* brut = nullptr;
        Fct_Create(&brut);
        ASSERT_NE(brut, nullptr);
        // Attach takes over the reference received from Fct_Create without adding one, so the
        // document is not kept alive by an extra count.
        auto u = ComPtr<IUnknown>::Attach(brut);
        edition = u.As<IEdition>();
        ASSERT_TRUE(edition);
        cb = ComPtr<TCallBackEnregistreur>(new TCallBackEnregistreur);
        OleCheck(edition->Init(nullptr, cb.Get()));
        OleCheck(edition->Courbes(courbes.Put()));
        OleCheck(edition->Unites(unites.Put()));
    }
    void TearDown() override {
        // The curves and units are released before the document is cleaned, and the document
        // pointer goes last. The test on edition covers a SetUp that stopped at an assertion. The
        // recorder is kept, so its lists stay readable.
        courbes = nullptr;
        unites = nullptr;
        if (edition) OleCheck(edition->CleanBeforeNil());
        edition = nullptr;
    }

    ComPtr<ICourbe2D> Cree(const std::string& nom, int32_t nb = 0) {
        ComPtr<ICourbe2D> c;
        OleCheck(courbes->CreationCourbe2D(nom, nb, c.Put()));
        return c;
    }
    static ComPtr<ICourbe1D> X(const ComPtr<ICourbe2D>& c) {
        ComPtr<ICourbe1D> v;
        OleCheck(c->Get_X(v.Put()));
        return v;
    }
    static ComPtr<ICourbe1D> Y(const ComPtr<ICourbe2D>& c) {
        ComPtr<ICourbe1D> v;
        OleCheck(c->Get_Y(v.Put()));
        return v;
    }
    static std::vector<double> Valeurs(const ComPtr<ICourbe1D>& v) {
        int32_t n = 0;
        OleCheck(v->Get_NbData(&n));
        std::vector<double> r(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) OleCheck(v->Get_Valeur(i, &r[static_cast<size_t>(i)]));
        return r;
    }
    static void Remplit(const ComPtr<ICourbe1D>& v, const std::vector<double>& valeurs) {
        // Messages are turned off while the points are written one by one, and back on at the end.
        // Set_Valeur takes the value first and the index second, the reverse of Get_Valeur.
        OleCheck(v->Set_ActiveMessage(WB_FALSE));
        OleCheck(v->Set_NbData(static_cast<int32_t>(valeurs.size())));
        for (size_t i = 0; i < valeurs.size(); ++i) OleCheck(v->Set_Valeur(valeurs[i], static_cast<int32_t>(i)));
        OleCheck(v->Set_ActiveMessage(WB_TRUE));
    }
    static std::string Nom(const ComPtr<ICourbe1D>& v) {
        std::string s;
        OleCheck(v->Get_NomAvecIndex(&s));
        return s;
    }
    // Raises through OleCheck and gives back code and text.
    template <class F> static std::pair<HRESULT, std::string> Echec(F&& f) {
        try {
            OleCheck(f());
        } catch (const EOleSysError& e) {
            return {e.ErrorCode, e.what()};
        }
        return {S_OK, ""};
    }

    ComPtr<IEdition> edition;
    ComPtr<TCallBackEnregistreur> cb;
    ComPtr<ICourbes2D> courbes;
    ComPtr<IUnites> unites;
};

// Compares doubles bit for bit where both are NaN, by value elsewhere.
inline bool MemeValeurs(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // NaN must stand at the same positions on both sides. NaN differs from itself, so the next
        // line compares values only where there is none.
        if (std::isnan(a[i]) != std::isnan(b[i])) return false;
        if (!std::isnan(a[i]) && a[i] != b[i]) return false;
    }
    return true;
}

// A second document beside a test's own.
struct AutreDocument : DocumentTest {
    // Used as an ordinary object, which the framework does not drive, so the constructor and
    // destructor do the opening and closing.
    AutreDocument() { SetUp(); }
    ~AutreDocument() override { TearDown(); }
    // The framework's base class leaves TestBody pure virtual, and without this empty body the
    // type could not be instantiated.
    void TestBody() override {}
};
