// A channel reading ("A") whose answer comes cut or not at all: the failure says what came back, or
// that the box does not answer, within a bounded wait; the next reading works.
#include "q7_banc_carte.h"

namespace {
class ReponseVoie : public BancCarteQ7 {
protected:
    std::string Lire(int32_t voie, int32_t& valeur) {
        valeur = -1;
        const HRESULT hr = carte->LireVoieAdrCpt(voie, &valeur);
        if (hr == S_OK) return "";
        TErrorInfo info;
        PiroxGetErrorInfo(&info);
        return info.Description;
    }
};
} // namespace

TEST_F(ReponseVoie, ReponseCoupeeOuAbsente) {
    ASSERT_TRUE(Present());
    boite->Sources[1] = TSourceSignal::FaitContinu(0.0);
    int32_t v = 0;
    ASSERT_EQ(Lire(2, v), "");
    const int32_t attendu = v;

    struct Cas {
        TGenreFauteQ7 genre;
        std::string debut;
    };
    for (const Cas& c : {Cas{TGenreFauteQ7::ReponseTronquee, "Réponse incorrecte du boîtier : « :"},
                         Cas{TGenreFauteQ7::ReponseAbsente, "Le boîtier Kalto-Q7 ne répond pas"}}) {
        SCOPED_TRACE(NomFauteQ7(c.genre));
        TFauteQ7 f;
        f.Genre = c.genre;
        f.Octet = 'A';
        boite->ProgrammerFaute(f);
        const uint64_t debut = horloge.MicroSecondes();
        const std::string message = Lire(2, v);
        // Never the bare prefix: what came, in full, or that nothing did.
        EXPECT_EQ(message.rfind(c.debut, 0), 0u) << message;
        EXPECT_NE(message, "Réponse incorrecte du boîtier : ");
        // Bounded by the presence test's wait, far below the 110 s once seen.
        EXPECT_LE(horloge.MicroSecondes() - debut, 25'000'000u);
        boite->EffacerFautes();
        EXPECT_EQ(Lire(2, v), "");
        EXPECT_EQ(v, attendu);
    }
}
