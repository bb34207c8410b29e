// Fuzz target: a whole native document read as the open does it: the file decoded, its blocks
// checked, then each block read by the document library's managers into a real document, and the
// user sensors and units the file carries.
#include "core/program/document/fichierdocument.h"
#include "shared/capteurs.h"
#include "shared/commentaires.h"
#include "shared/constantes.h"
#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/feuillecalcul.h"
#include "shared/marqueurs.h"
#include "shared/safecall.h"
#include "shared/tableur.h"
#include "shared/unites.h"
#include "tests/core/fuzz/rappel_refus.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

// Declared by hand; the definition comes from the document library at link time.
extern "C" void Fct_Create(IUnknown** out);

namespace {

// Reads one block: the getter, a pointer to an IEdition member, fetches the manager, which then
// receives the whole text and the tag to look for. A getter that fails or gives null just skips
// the block.
template <class I, class G> void LitBloc(IEdition* e, G getter, const char* tag, const std::string& texte) {
    IUnknown* brut = nullptr;
    if (Failed((e->*getter)(reinterpret_cast<I**>(&brut))) || !brut) return;
    // Attach takes over the reference the getter returned, so it is released once, on leaving the
    // function.
    ComPtr<IUnknown> m = ComPtr<IUnknown>::Attach(brut);
    if (ComPtr<IDataXML> d = m.As<IDataXML>()) d->Set_DataXML(tag, texte);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    static const std::string chemin = "/tmp/pirox-fuzz-document-" + std::to_string(getpid()) + ".pirox";
    FILE* f = std::fopen(chemin.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(donnees, 1, taille, f);
    std::fclose(f);
    std::string texte;
    bool ansi = false;
    try {
        if (!fichierdocument::Lit(chemin, texte, ansi)) return 0;
    } catch (const std::exception&) {
        std::remove(chemin.c_str());
        return 0;
    }
    // These are the same eight tags that the LitBloc calls below read; keep the two lists in step.
    const std::vector<fichierdocument::TBlocDocument> blocs = {
        {"BLOC-COURBES", "1"},        {"BLOC-CONSTANTE", "2"}, {"BLOC-FORMULETABLEUR", "3"},
        {"BLOC-MARQUEURACQUISITION", "4"}, {"BLOC-FORMULE FEUILLE CALCUL", "5"}, {"BLOC-FLECHES", "6"},
        {"BLOC-COMMENTAIRES", "7"},   {"BLOC-AFFICHAGES", "8"},
    };
    // Stands outside the try, so an exception escaping it ends the run as a crash. Its outcome
    // does not stop the reads that follow.
    fichierdocument::ControleBlocs(texte, blocs);

    IUnknown* brut = nullptr;
    Fct_Create(&brut);
    if (!brut) return 0;
    ComPtr<IEdition> e = ComPtr<IUnknown>::Attach(brut).As<IEdition>();
    ComPtr<TRappelRefus> rappel(new TRappelRefus);
    // Init comes before any read so that the callback is in place when a manager asks a question;
    // the first argument is left null.
    e->Init(nullptr, rappel.Get());
    LitBloc<ICourbes2D>(e.Get(), &IEdition::Courbes, "BLOC-COURBES", texte);
    LitBloc<IConstantes>(e.Get(), &IEdition::Constantes, "BLOC-CONSTANTE", texte);
    LitBloc<ITableur>(e.Get(), &IEdition::Tableur, "BLOC-FORMULETABLEUR", texte);
    LitBloc<IMarqueurs>(e.Get(), &IEdition::Marqueurs, "BLOC-MARQUEURACQUISITION", texte);
    LitBloc<IFeuilleCalcul>(e.Get(), &IEdition::FeuilleCalcul, "BLOC-FORMULE FEUILLE CALCUL", texte);
    LitBloc<IFleches>(e.Get(), &IEdition::Fleches, "BLOC-FLECHES", texte);
    LitBloc<ICommentaires>(e.Get(), &IEdition::Commentaires, "BLOC-COMMENTAIRES", texte);
    LitBloc<IAffichages>(e.Get(), &IEdition::Affichages, "BLOC-AFFICHAGES", texte);
    // Sensors and units are loaded from the file itself, not from the decoded text, which is why
    // the file is removed only at the end.
    ComPtr<ICapteurs> capteurs;
    if (Succeeded(e->Capteurs(capteurs.Put())) && capteurs) capteurs->ChargeFichier(chemin);
    ComPtr<IUnites> unites;
    if (Succeeded(e->Unites(unites.Put())) && unites) unites->ChargeFichier(chemin);
    // Both managers are released before CleanBeforeNil so that this function holds no reference
    // into the edition while it is taken down. LitBloc has already released its own.
    capteurs = nullptr;
    unites = nullptr;
    e->CleanBeforeNil();
    std::remove(chemin.c_str());
    return 0;
}
