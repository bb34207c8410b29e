// Environment of the graph tests: the real document and processing libraries loaded as the program
// does, a callback that records the notifications, and helpers that make curves and displays.
#pragma once

#include "../chemins_construction.h"
#include "app/graph/framegraphique2d.h"
#include "app/graph/servicesgraphe.h"
#include "core/base/texte/fctguid.h"
#include "shared/affichages.h"
#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/safecall.h"
#include "shared/traitement.h"
#include "shared/unites.h"
#include "tests/app/application_test.h"
#include "tests/valeurs_courbe.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <functional>
#include <string>
#include <vector>

struct TAvertissement {
    int32_t P1, P2;
    std::string P3;
    int32_t Type;
};

// Callback given to the document library: it keeps the notifications for the tests to inspect,
// lets Reaction act on them, and answers questions with a fixed reply instead of asking a user.
class TCallBackTest : public TExceptionCOM, public ICallBackEdition {
public:
    PIROX_COM_OBJECT(ICallBackEdition)
    HRESULT Avertir(int32_t p1, int32_t p2, const std::string& p3, int32_t type) noexcept override {
        // The method is noexcept, so an exception from Reaction, whose OleCheck or at can throw,
        // must not get past SafeCall or the program would terminate.
        return SafeCall([&] {
            Recus.push_back({p1, p2, p3, type});
            if (Reaction) Reaction(Recus.back());
        });
    }
    HRESULT OnQuestionReponse(int32_t, int32_t, int32_t, const std::string& texte, int32_t* reponse,
                              WordBool* accepte, std::string*, int32_t*) noexcept override {
        Questions.push_back(texte);
        // Either of these two output pointers may be null and is then left out. A reply of 0 is
        // also a refusal: accepte becomes false.
        if (reponse) *reponse = Reponse;
        if (accepte) *accepte = ToWordBool(Reponse != 0);
        return S_OK;
    }
    HRESULT Test() noexcept override { return S_OK; }
    std::vector<TAvertissement> Recus;
    std::function<void(const TAvertissement&)> Reaction;
    // The answer given to the library's questions (0: none) and the questions asked.
    int32_t Reponse = 0;
    std::vector<std::string> Questions;
};

// A library is opened once per process and not closed here, so objects left by one test do not
// lose their code. A failed opening is not kept: it returns null and the next call tries again.
inline void* ChargeBibliotheque(const char* nom) {
    static std::vector<std::pair<std::string, void*>> chargees;
    for (auto& [n, h] : chargees)
        if (n == nom) return h;
    // RTLD_NOW reports an unresolved symbol here rather than at some later call, and RTLD_LOCAL
    // keeps the symbols of one library from resolving those of libraries loaded after it.
    void* h = dlopen((std::string(CheminConstruction("/lib/pirox/ObjetCOM/")) + nom).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (h) chargees.emplace_back(nom, h);
    return h;
}

inline ComPtr<IUnknown> CreeRacine(const char* bibliotheque) {
    void* h = ChargeBibliotheque(bibliotheque);
    if (!h) return nullptr;
    auto creer = reinterpret_cast<void (*)(IUnknown**)>(dlsym(h, "Fct_Create"));
    if (!creer) return nullptr;
    IUnknown* brut = nullptr;
    creer(&brut);
    return ComPtr<IUnknown>::Attach(brut);
}

class EnvironnementGraphe : public ::testing::Test, public ValeursCourbe {
public:
    void SetUp() override {
        AssureApplication();
        // The settings are shared by the whole process, so each test starts from default ones.
        ReglagesGraphe() = TReglagesGraphe();
        TFrameGraphique2D::LargeurCoteInitiale();
        edition = CreeRacine("libMelvane.so").As<IEdition>();
        traitement = CreeRacine("libDorvane.so").As<ITraitement>();
        // A failed assertion leaves SetUp and skips the test body, but TearDown still runs; that
        // is why it checks both roots before cleaning them.
        ASSERT_TRUE(edition);
        ASSERT_TRUE(traitement);
        callback = TExceptionCOM::Create<TCallBackTest>();
        OleCheck(edition->Init(traitement.Get(), callback.Get()));
        OleCheck(traitement->Init(edition.Get()));
        DefinitServicesGraphe(edition.Get(), traitement.Get());
        OleCheck(edition->Courbes(courbes.Put()));
        OleCheck(edition->Affichages(affichages.Put()));
        OleCheck(edition->Unites(unites.Put()));
        // The program's dispatcher answers notification 48 by placing the curve.
        callback->Reaction = [this](const TAvertissement& a) {
            if (a.Type != 48) return;
            std::vector<std::string> l;
            size_t d = 0;
            while (d < a.P3.size()) {
                size_t f = a.P3.find("\r\n", d);
                // The last part may have no line end: it then stops at the end of the text, and d
                // passes the size and ends the loop. With A, a line end and B, f is 1, d becomes 3
                // and B is taken up to 4.
                if (f == std::string::npos) f = a.P3.size();
                l.push_back(a.P3.substr(d, f - d));
                d = f + 2;
            }
            ComPtr<IAffichage> r;
            // at throws if the text has fewer than three parts. Bits 2, 64 and 128 of P2 become
            // the last three flags.
            OleCheck(affichages->PlaceCourbe(TFctGuid::StringToGuidSecurise(l.at(0)),
                                             TFctGuid::StringToGuidSecurise(l.at(1)), a.P1, l.at(2), WB_TRUE,
                                             ToWordBool(a.P2 & 2), ToWordBool(a.P2 & 64), ToWordBool(a.P2 & 128),
                                             r.Put()));
        };
    }
    void TearDown() override {
        // The frames go first, while the services and the document they draw from still exist; the
        // interfaces are released next, and the roots are cleaned before their own pointers are
        // dropped.
        frames.clear();
        DefinitServicesGraphe(nullptr, nullptr);
        courbes = nullptr;
        affichages = nullptr;
        unites = nullptr;
        if (edition) OleCheck(edition->CleanBeforeNil());
        if (traitement) OleCheck(traitement->CleanBeforeNil());
        edition = nullptr;
        traitement = nullptr;
        callback = nullptr;
    }

    // A graph frame of that size, known to the document's list of graphs.
    TFrameGraphique2D* Frame(int w = 400, int h = 300) {
        // Held by unique_ptr so that the pointer returned stays good when the vector grows; it
        // dies at frames.clear().
        frames.push_back(std::make_unique<TFrameGraphique2D>());
        TFrameGraphique2D* f = frames.back().get();
        f->resize(w, h);
        // Qt holds back the resize event of a widget not yet shown, so the layout is asked for
        // directly.
        f->Resize();
        std::string liste;
        for (const auto& g : frames) liste += g->Get_IDF() + "\r\n";
        OleCheck(affichages->Set_ListeGraphiques(liste));
        return f;
    }

    static TGUID Idf(const ComPtr<ICourbe2D>& c) {
        TGUID g{};
        OleCheck(c->Get_IDF(&g));
        return g;
    }
    static std::string Texte(const ComPtr<ICourbe2D>& c) { return GUIDToString(Idf(c)); }
    // A curve with its own abscissa, values in units of the given identifiers (GUID texts or empty).
    ComPtr<ICourbe2D> Courbe(const std::string& nom, const std::vector<double>& x, const std::vector<double>& y,
                             const std::string& uniteY = "", const std::string& uniteX = "", int style = 0,
                             TColor couleur = 0x000000FF) {
        ComPtr<ICourbe2D> c;
        OleCheck(courbes->CreationCourbe2DEx(nom, "t" + nom, uniteY, uniteX, static_cast<int32_t>(x.size()), WB_FALSE,
                                             WB_TRUE, c.Put()));
        Remplir(Variable(c, true), x);
        Remplir(Variable(c, false), y);
        OleCheck(Variable(c, false)->Set_Style(style));
        OleCheck(Variable(c, false)->Set_Couleur(couleur));
        return c;
    }
    // Shows the curve on the frame's graph, on the main or secondary ordinate.
    ComPtr<IAffichage> Affiche(TFrameGraphique2D* f, const ComPtr<ICourbe2D>& c, bool principale = true) {
        ComPtr<IAffichage> a;
        // The call asks for the secondary ordinate, hence the negation of principale.
        OleCheck(affichages->PlaceCourbe(Idf(c), Idf(c), 7, f->Get_IDF() + "¤0", WB_TRUE, ToWordBool(!principale),
                                         WB_FALSE, WB_FALSE, a.Put()));
        return a;
    }

    ComPtr<IEdition> edition;
    ComPtr<ITraitement> traitement;
    ComPtr<TCallBackTest> callback;
    ComPtr<ICourbes2D> courbes;
    ComPtr<IAffichages> affichages;
    ComPtr<IUnites> unites;
    std::vector<std::unique_ptr<TFrameGraphique2D>> frames;
};

// Pixel of an image as 0xRRGGBB (top byte dropped).
inline uint32_t Pixel(const QImage& i, int x, int y) {
    // Only for 32-bit images, and without a bounds check: the caller keeps x and y inside.
    return reinterpret_cast<const uint32_t*>(i.constScanLine(y))[x] & 0xFFFFFFu;
}
// Keeps the alpha byte, which the comparison with TImageFlicker::Transparent needs to tell an
// untouched pixel from a drawn one.
inline uint32_t Brut(const QImage& i, int x, int y) {
    return reinterpret_cast<const uint32_t*>(i.constScanLine(y))[x];
}
