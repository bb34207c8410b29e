// Every message function returns its French text byte for byte when French is in force (the French
// catalogue's mended spelling where it is loaded).
#include "core/base/langue/messages.h"
#include "tests/core/langue_messages_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using langue_test::kMessages;

TEST(LangueMessages, TableComplete) {
    std::set<std::string> noms;
    for (const auto& m : kMessages)
        noms.insert(m.nom);
    EXPECT_EQ(std::size(kMessages), 323u);
    EXPECT_EQ(noms.size(), 323u);
}

TEST(LangueMessages, TextesFrancaisExacts) {
    // The French catalogue, when a test before loaded it, mends a spelling.
    for (const auto& m : kMessages) {
        const std::string t = m.fonction();
        EXPECT_TRUE(t == m.texte || t == langue_test::TexteFrancais(m)) << m.nom << ": " << t;
    }
}

TEST(LangueMessages, BlancsEtRetoursDeLigneConserves) {
    EXPECT_EQ(MsgLaValeurDeEstDe().substr(0, 2), "\r\n");
    EXPECT_EQ(MsgAjouterCesValeursConstantes().substr(0, 2), "\r\n");
    EXPECT_EQ(MsgAjouterCetteValeurConstantes().substr(0, 2), "\r\n");
    EXPECT_EQ(MsgLectureSeule().front(), ' ');
    EXPECT_EQ(MsgF10PourProlonger().front(), ' ');
    EXPECT_EQ(MsgSurCapteur(), " sur capteur ");
    EXPECT_EQ(MsgChampNomCourbePasValide(), "Le champ \"Nom Courbe\" n'est pas valide");
}
