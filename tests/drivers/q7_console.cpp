// The service console over the Q7 card and the simulated box: the console the card hands to the
// program's opener, the console's own exchanges (sensor frames, enumeration, records written and read,
// single commands, the three box sequences), their refusals, the records and their ".CQ7" files, and
// the console dropped with its card.
#include "app/console/modeleconsoleq7.h"
#include "q7_banc_carte.h"
#include "tests/core/demarrage_processus.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are on disk, which the exact size checks on saved records
// rely on.
std::string Texte(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Turns a refusal into text that can be searched. When nothing is thrown it returns a fixed
// phrase, so a missing refusal fails the search for the expected words.
std::string MessageDe(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(aucune erreur)";
}

// Bench with sensors in slots 1 and 3 and a console obtained the way the program gets one: the
// card calls the opener, which stores the console here. The model under test then works through
// that same console. Slots 0 and 2 get no sensor from this fixture, so tests can also check what a
// silent slot gives.
class ConsoleQ7 : public BancCarteQ7 {
protected:
    void SetUp() override {
        BancCarteQ7::SetUp();
        boite->Capteur(1) = TCapteurSimule::Fait(0x0000BEEF, 12, 2.0f, 5.0f, 2);
        boite->Capteur(1).ValeurFixe = 0x2A5;
        boite->Capteur(3) = TCapteurSimule::Fait(0x12345678, 20, 0.5f, -1.0f);
        ASSERT_TRUE(Present());
        ComPtr<IOuvertureConsoleQ7> o = ComPtr<ICarte_Q7>(carte.Get()).As<IOuvertureConsoleQ7>();
        ASSERT_TRUE(o);
        // The hooks are plain static functions, so the fixture travels as the context pointer and
        // is cast back inside them. The opener has to be set before Console(), which calls it
        // before returning: the pointer is checked on the next line.
        OleCheck(o->Set_OuvreurConsole(&ConsoleQ7::Ouvreur, this));
        OleCheck(carte->Console());
        ASSERT_TRUE(console);
        OleCheck(console->Set_Rappel(&ConsoleQ7::Rappel, this));
        modele.fStubCarte.fQ7 = console.Get();
        modele.Confirme = [this](const std::string& texte) {
            questions.push_back(texte);
            return confirme;
        };
        // The sensors known to the engine, as the card's identification finds them.
        carte->Moteur().IDFCapteur(0);
        // Presence test and identification have already talked to the box. Wiping both logs lets
        // each test compare its own orders from the first one on.
        boite->EffacerCommandes();
        boite->EffacerTramesCapteur();
    }
    void TearDown() override {
        // The model lets go of the console first, then the fixture does, and only then does the
        // base class take down the card and the box.
        modele.fStubCarte.fQ7 = nullptr;
        console = nullptr;
        BancCarteQ7::TearDown();
    }
    static void Ouvreur(IConsoleQ7* c, void* contexte) { static_cast<ConsoleQ7*>(contexte)->console = c; }
    static void Rappel(int32_t slot, const char* libelle, void* contexte) {
        auto* t = static_cast<ConsoleQ7*>(contexte);
        t->libelles.emplace_back(std::to_string(slot) + " " + libelle);
        // A negative slot is the request to close. The fixture answers it by dropping its own
        // reference, so a test that wants to go on using a closed console must hold another one.
        if (slot < 0) t->console = nullptr;
    }
    std::vector<std::string> Frames() const {
        std::vector<std::string> r;
        for (const std::string& c : boite->Commandes())
            if (!c.empty() && c[0] == '5') r.push_back(c);
        return r;
    }

    ComPtr<IConsoleQ7> console;
    TModeleConsoleQ7 modele;
    std::vector<std::string> libelles;
    std::vector<std::string> questions;
    bool confirme = true;
};

TEST(ConsoleQ7Sans, SansOuvreurLaConsoleNEstPasDisponible) {
    // The card is made without the fixture, so no opener was ever set. Console() must then fail
    // with a readable message.
    ComPtr<TCarte_Q7> carte = TCarte::Creer<TCarte_Q7>();
    EXPECT_NE(carte->Console(), S_OK);
    TErrorInfo info;
    PiroxGetErrorInfo(&info);
    EXPECT_EQ(info.Description, "La console de service du boîtier n'est pas disponible");
}

TEST(ConsoleQ7Sans, ExtraireReponse) {
    struct Cas {
        const char* reponse;
        const char* attendu;
    };
    // The first 16 characters are eight two-digit echoes, one per slot, where 01 means that the
    // slot answered. After them come groups of eight characters holding one byte for each of slots
    // 0 to 3. With slot 2 answering, the third byte of each group is kept: CC from AABBCCDD and 33
    // from 11223344, giving CC33.
    const Cas cas[] = {
        // Slot 2 alone answers: its data.
        {"0000010000000000"
         "AABBCCDD"
         "11223344",
         "CC33"},
        // Slots 1 and 3 both answer: the highest one wins.
        {"0001000100000000"
         "AABBCCDD"
         "11223344",
         "DD44"},
        // 16 characters: no data.
        {"0101010100000000", ""},
        // Trailing characters that do not fill a group are ignored.
        {"0100000000000000"
         "AABBCCDD"
         "112",
         "AA"},
        // Nobody answers.
        {"0000000000000000"
         "AABBCCDD",
         ""},
        // A short answer.
        {"01", ""},
        {"", ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.reponse);
        EXPECT_EQ(TStubCarte::ExtraireReponse(c.reponse), c.attendu);
    }
}

TEST(ConsoleQ7Sans, DonneesEtTrameDeGo) {
    struct Cas {
        const char* donnees;
        int taille;
        const char* attendu;
    };
    // Separators are dropped and letters put in capitals, then the text is fitted to the size in
    // bytes: "bf.ac;12 34" at size 2 is cut to BFAC, and "BF, AC" at size 3 is filled up to
    // BFAC00.
    const Cas cas[] = {
        {"BF, AC", 2, "BFAC"}, {"BF, AC", 3, "BFAC00"}, {"bf.ac;12 34", 2, "BFAC"},
        {"", 1, "00"},         {"ABC", 0, ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.donnees);
        EXPECT_EQ(consoleq7::DonneesGo(c.donnees, c.taille), c.attendu);
    }
    EXPECT_NE(MessageDe([] { consoleq7::DonneesGo("BX", 1); }).find("non hexadécimales"), std::string::npos);
    // Each field is trimmed and padded to two digits: 5, then 00 BE EF 00 for the address, 04 for
    // the command and 02 for the size.
    EXPECT_EQ(consoleq7::TrameGo({"0", "be", " EF", "00"}, "4", "2"), "500BEEF000402");
    // A field of three digits or a letter that is not hexadecimal: nothing is built.
    EXPECT_NE(MessageDe([] {
                  // The message counts address bytes from 1, so the first field is "octet 1".
                  consoleq7::TrameGo({"100", "0", "0", "0"}, "04", "02");
              }).find("octet 1"),
              std::string::npos);
    EXPECT_NE(MessageDe([] {
                  consoleq7::TrameGo({"0", "0", "0", "0"}, "0G", "02");
              }).find("la commande"),
              std::string::npos);
}

TEST(ConsoleQ7Sans, RecordsEtEditeurs) {
    TEditeurUsine u;
    u.NumeroSerie = "beef";
    u.I2CPresent = u.DeuxPCA = u.Sortie1 = u.NonProgMode = true;
    u.Potar = {"0", "1", "3F", "20", "ff", "7", "8", "9"};
    u.A = {"1,5", "-0.25", "1E-3", "3"};
    u.B = {"0", "2", "-7.5", "0,125"};
    u.PWM = "1234";
    u.NbPotar = "8";
    const TSegmentConsole b = consoleq7::SegmentUsine(u);
    // These 38 digits are the first 19 bytes. Multi-byte numbers are stored lowest byte first:
    // serial BEEF becomes EFBE0000 and PWM 1234 becomes 3412. The eight potentiometer bytes close
    // this part.
    EXPECT_EQ(consoleq7::SegmentEnHex(b).substr(0, 38), "EFBE0000"
                                                        "05"
                                                        "08"
                                                        "00"
                                                        "3412"
                                                        "0000"
                                                        "00013F20FF070809");
    EXPECT_EQ(b[35], 0x84);
    // The four A values are 4-byte singles starting at byte 19, so they end at byte 34. Byte 35
    // stands alone, and the B values follow from byte 36, which puts B[3] at 36 + 12. Both a comma
    // and a dot are accepted as decimal separator.
    EXPECT_FLOAT_EQ(SingleSegment(b, 19), 1.5f);
    EXPECT_FLOAT_EQ(SingleSegment(b, 36 + 12), 0.125f);
    // Back to the editors and again: the same record.
    const TEditeurUsine relu = consoleq7::EditeurUsine(b);
    // The serial number typed as "beef" comes back in full width, eight digits in capitals, so the
    // round trip is compared on the record and not on the editor's text.
    EXPECT_EQ(relu.NumeroSerie, "0000BEEF");
    EXPECT_EQ(consoleq7::SegmentUsine(relu), b);

    TEditeurUser c;
    c.PWM = "ABCD";
    c.NonProg = true;
    c.A[2] = "0.1";
    const TSegmentConsole s = consoleq7::SegmentUser(c);
    EXPECT_EQ(s[0], 0xCD);
    EXPECT_EQ(s[1], 0xAB);
    EXPECT_EQ(s[28], 0x80);
    EXPECT_FLOAT_EQ(SingleSegment(s, 20), 0.1f);
    EXPECT_EQ(consoleq7::SegmentUser(consoleq7::EditeurUser(s)), s);
    // The text uses the current decimal separator, and only its start is compared because 0.1 has
    // no exact single-precision value.
    EXPECT_EQ(consoleq7::EditeurUser(s).A[2].substr(0, 3), std::string("0") + PiroxSeparateurDecimal() + "1");

    // A box that does not read names its field; nothing is built.
    struct Cas {
        // Spoils one field of an otherwise default editor, so the error can come from that field
        // alone.
        std::function<void(TEditeurUsine&)> regle;
        const char* champ;
    };
    // The bad values are of several kinds: too wide for the field ("100" needs more than one byte,
    // "12345" more than two), malformed ("1,2,3"), or beyond the range of a single ("1e60"). Here
    // the numbers in the messages start from 0, as the arrays do.
    const Cas cas[] = {
        {[](TEditeurUsine& e) { e.NumeroSerie = "123456789"; }, "numéro de série"},
        {[](TEditeurUsine& e) { e.Potar[3] = "100"; }, "\"Potar Usine\" N°3"},
        {[](TEditeurUsine& e) { e.A[1] = "1,2,3"; }, "A N°1"},
        {[](TEditeurUsine& e) { e.B[0] = ""; }, "B N°0"},
        {[](TEditeurUsine& e) { e.PWM = "12345"; }, "\"PWM Usine\""},
        {[](TEditeurUsine& e) { e.A[0] = "1e60"; }, "A N°0"},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.champ);
        TEditeurUsine e;
        k.regle(e);
        EXPECT_NE(MessageDe([&] { consoleq7::SegmentUsine(e); }).find(k.champ), std::string::npos);
    }
}

TEST(ConsoleQ7Sans, FichierCQ7) {
    TDossierTemporaire d;
    const std::string nom = d / "capteur.CQ7";
    TSegmentConsole b{}, c{};
    // Two different patterns, so that swapped records would be noticed. The largest values, 63 * 3
    // = 189 and 255, both fit in a byte.
    for (size_t i = 0; i < 64; ++i) {
        b[i] = static_cast<uint8_t>(i * 3);
        c[i] = static_cast<uint8_t>(255 - i);
    }
    // An older file is already in place; saving must replace it entirely, not append to it.
    std::ofstream(nom) << "ancien";
    consoleq7::EnregistreFichier(nom, b, c);
    const std::string texte = Texte(nom);
    // Two records of 64 bytes at two digits each make 256 characters, with no line break between
    // them or at the end.
    ASSERT_EQ(texte.size(), 256u);
    EXPECT_EQ(texte, consoleq7::SegmentEnHex(b) + consoleq7::SegmentEnHex(c));
    EXPECT_EQ(texte.substr(0, 8), "00030609");
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(d.Chemin()), fs::directory_iterator()), 1);
    TSegmentConsole b2{}, c2{};
    consoleq7::ChargeFichier(nom, b2, c2);
    EXPECT_EQ(b2, b);
    EXPECT_EQ(c2, c);

    // A malformed file changes nothing and says why.
    struct Cas {
        const char* nom;
        std::string contenu;
        const char* message;
    };
    // The length has to be exactly 256: even one trailing line break makes 257 and is refused. In
    // the third case a digit is replaced in place, so the length is right and only the content is
    // at fault.
    const Cas cas[] = {
        {"court.CQ7", texte.substr(0, 255), "255 trouvés"},
        {"long.CQ7", texte + "\n", "257 trouvés"},
        {"pashex.CQ7", texte.substr(0, 100) + "G" + texte.substr(101), "non hexadécimal"},
        {"vide.CQ7", "", "0 trouvés"},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.nom);
        std::ofstream(d / k.nom, std::ios::binary) << k.contenu;
        TSegmentConsole x = b, y = c;
        EXPECT_NE(MessageDe([&] { consoleq7::ChargeFichier(d / k.nom, x, y); }).find(k.message),
                  std::string::npos);
        EXPECT_EQ(x, b);
        EXPECT_EQ(y, c);
    }
    // A folder may bear the name of a record file. Loading from it has to fail with a message and
    // leave both records alone, just as a missing file does.
    fs::create_directory(d / "dossier.CQ7");
    TSegmentConsole x = b, y = c;
    EXPECT_NE(MessageDe([&] { consoleq7::ChargeFichier(d / "dossier.CQ7", x, y); }).find("dossier"),
              std::string::npos);
    EXPECT_NE(MessageDe([&] { consoleq7::ChargeFichier(d / "absent.CQ7", x, y); }).find("n'existe pas"),
              std::string::npos);
    EXPECT_EQ(x, b);
    // Saving over a folder fails and leaves it.
    EXPECT_NE(MessageDe([&] { consoleq7::EnregistreFichier(d / "dossier.CQ7", b, c); }).find("Impossible"),
              std::string::npos);
    EXPECT_TRUE(fs::is_directory(d / "dossier.CQ7"));
}

TEST_F(ConsoleQ7, PresenceEtEnumeration) {
    EXPECT_EQ(modele.Present(), "OK");
    const TReponseConsole r = modele.Enumeration();
    ASSERT_FALSE(boite->TramesCapteur().empty());
    const std::vector<uint8_t>& t = boite->TramesCapteur().back();
    // The frame is 5, the address FFFFFFFF that all sensors answer to, command 01 and size 00, so
    // no data follows.
    EXPECT_EQ(std::string(t.begin(), t.end()), "5FFFFFFFF0100");
    EXPECT_EQ(r.Echo[0], "00");
    EXPECT_EQ(r.Echo[1], "01");
    EXPECT_EQ(r.Echo[3], "01");
    EXPECT_EQ(r.Taille[0], "00");
    // Serial numbers, lowest byte first.
    EXPECT_EQ(r.Donnees[1], "EF BE 00 00 ");
    EXPECT_EQ(r.Donnees[3], "78 56 34 12 ");
    EXPECT_EQ(r.Donnees[0], "00 00 00 00 ");
    EXPECT_TRUE(boite->Violations().empty());
}

TEST_F(ConsoleQ7, GoEnvoieLesOctetsNettoyes) {
    const TReponseConsole r = modele.Go({"00", "00", "BE", "EF"}, "04", "02", "CD, EF");
    const std::vector<uint8_t>& t = boite->TramesCapteur().back();
    // The header is 13 text characters: 5, eight address digits, two for the command and two for
    // the size. The data after it travels as raw bytes, not as digits, hence the two separate
    // comparisons.
    EXPECT_EQ(std::string(t.begin(), t.begin() + 13), "50000BEEF0402");
    EXPECT_EQ(std::vector<uint8_t>(t.begin() + 13, t.end()), (std::vector<uint8_t>{0xCD, 0xEF}));
    // The user record of the sensor of slot 1, one byte per group.
    EXPECT_EQ(r.Echo[1], "01");
    // Every byte is shown as two digits and a space, so the 64-byte record takes 192 characters.
    EXPECT_EQ(r.Donnees[1].size(), 64u * 3);
    // Size 03: the data padded with a zero byte. The sensor ignores such a frame, the box sends it.
    modele.Go({"00", "00", "BE", "EF"}, "05", "03", "07 20");
    const std::vector<uint8_t>& t3 = boite->TramesCapteur().back();
    EXPECT_EQ(std::vector<uint8_t>(t3.begin() + 13, t3.end()), (std::vector<uint8_t>{0x07, 0x20, 0x00}));
}

TEST_F(ConsoleQ7, TroisSequencesExactes) {
    struct Cas {
        TSequenceConsole s;
        std::vector<std::string> ordres;
    };
    const Cas cas[] = {
        {TSequenceConsole::Fast, {"V000F0F0F0F", "PFF38", "R00", "O0032", "N0064", "E2028000", "F"}},
        {TSequenceConsole::Medium, {"50000BEEF0200", "V10F0020406", "P0000", "N0030", "E0000000", "Q"}},
        {TSequenceConsole::Slow, {"L10000001C", "VF00F0F0F0F", "P0001", "N0004", "E0000000", "G"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.ordres.back());
        // Each sequence starts from a reset link, and the log is emptied after the reset so that
        // orders sent by it are not counted. The comparison then covers content, order and number.
        OleCheck(console->ResetLiaison());
        boite->EffacerCommandes();
        modele.Sequence(c.s, "0000BEEF");
        std::vector<std::string> vus = boite->Commandes();
        EXPECT_EQ(vus, c.ordres);
    }
    EXPECT_TRUE(boite->Violations().empty());
}

TEST_F(ConsoleQ7, SequencesRefuseesPendantUneAcquisition) {
    for (TSequenceConsole s : {TSequenceConsole::Fast, TSequenceConsole::Medium, TSequenceConsole::Slow}) {
        // The card's run, then the program's.
        carte->Moteur().fAcquisitionEnCours = true;
        EXPECT_NE(MessageDe([&] { modele.Sequence(s, "0000BEEF"); }).find("acquisition est en cours"),
                  std::string::npos);
        carte->Moteur().fAcquisitionEnCours = false;
        // The program's own acquisition is the second cause for refusal and has a message of its
        // own. The card's flag is lowered first, so that this check alone can refuse, and the hook
        // is removed afterwards for the next sequence.
        modele.AcquisitionProgramme = [] { return true; };
        EXPECT_NE(MessageDe([&] { modele.Sequence(s, "0000BEEF"); }).find("\"Acq Fast\""), std::string::npos);
        modele.AcquisitionProgramme = nullptr;
    }
    // No order reached the box during a run, from any button.
    carte->Moteur().fAcquisitionEnCours = true;
    EXPECT_NE(MessageDe([&] { modele.Enumeration(); }).find("acquisition est en cours"), std::string::npos);
    carte->Moteur().fAcquisitionEnCours = false;
    // The log was last emptied in SetUp, so this covers all the refused calls above at once.
    EXPECT_TRUE(boite->Commandes().empty());
}

TEST_F(ConsoleQ7, EcrireAUnCapteurPuisRecharge) {
    TEditeurUsine u;
    u.NumeroSerie = "0000BEEF";
    u.Potar[2] = "3F";
    u.A[0] = "2,5";
    TEditeurUser c;
    c.B[1] = "-1.25";
    c.PWM = "0400";
    // Copy of the neighbour's record taken before the write, to show that a write to one address
    // leaves the other sensor alone.
    const std::array<uint8_t, 64> autreB = boite->Capteur(3).SegmentB;
    EXPECT_TRUE(modele.Ecrire("0000beef", u, c));
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(boite->Capteur(1).SegmentB, consoleq7::SegmentUsine(u));
    EXPECT_EQ(boite->Capteur(1).SegmentC, consoleq7::SegmentUser(c));
    EXPECT_EQ(boite->Capteur(3).SegmentB, autreB);
    // Written with command 03, length 42, then the slots' records read again.
    const std::vector<std::string> f = Frames();
    // At least two frames, because reading the records back after the write may add more. The
    // first two are the writes, one for each record.
    ASSERT_GE(f.size(), 2u);
    EXPECT_EQ(f[0], "50000BEEF0342");
    EXPECT_EQ(f[1], "50000BEEF0342");
    EXPECT_EQ(carte->Moteur().fSegmentB_Capteur[1], consoleq7::SegmentUsine(u));
    EXPECT_EQ(carte->Moteur().fSegmentC_Capteur[1], consoleq7::SegmentUser(c));
    EXPECT_TRUE(boite->Violations().empty());
}

TEST_F(ConsoleQ7, EcrireATousLesCapteursApresConfirmation) {
    TEditeurUsine u;
    TEditeurUser c;
    const std::array<uint8_t, 64> avant = boite->Capteur(1).SegmentB;
    // Writing to every sensor asks first. A refusal returns false before a single frame leaves;
    // this is checked on the frame log and on the sensor's record.
    confirme = false;
    EXPECT_FALSE(modele.Ecrire("FFFFFFFF", u, c));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("TOUS les capteurs"), std::string::npos);
    EXPECT_TRUE(boite->TramesCapteur().empty());
    EXPECT_EQ(boite->Capteur(1).SegmentB, avant);
    confirme = true;
    EXPECT_TRUE(modele.Ecrire("FFFFFFFF", u, c));
    EXPECT_EQ(boite->Capteur(1).SegmentB, consoleq7::SegmentUsine(u));
    EXPECT_EQ(boite->Capteur(3).SegmentC, consoleq7::SegmentUser(c));
    // An editor that does not read: no question, nothing sent.
    questions.clear();
    boite->EffacerTramesCapteur();
    u.PWM = "xyz";
    // The editors are turned into records before the question is put, so the user is never asked
    // to confirm a write that could not be built.
    EXPECT_NE(MessageDe([&] { modele.Ecrire("FFFFFFFF", u, c); }).find("PWM Usine"), std::string::npos);
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(boite->TramesCapteur().empty());
}

TEST_F(ConsoleQ7, LireRemplitLesEditeurs) {
    TEditeurUsine u;
    TEditeurUser c;
    EXPECT_EQ(modele.Lire("0000BEEF", u, c), std::make_pair(true, true));
    // Both sides pass through the editor, so the comparison is limited to what an editor can hold.
    EXPECT_EQ(consoleq7::SegmentUsine(u),
              consoleq7::SegmentUsine(consoleq7::EditeurUsine(boite->Capteur(1).SegmentB)));
    // The serial number shown is the one stored in the record, which is zero here, and not the
    // address BEEF used to reach the sensor.
    EXPECT_EQ(u.NumeroSerie, "00000000");
    EXPECT_EQ(u.A[0], "2");
    EXPECT_EQ(c.B[0], "5");
    // A sensor that does not answer leaves both editors as they were.
    TEditeurUsine u2;
    u2.Potar[0] = "11";
    TEditeurUser c2;
    c2.PWM = "0001";
    EXPECT_EQ(modele.Lire("DEADBEEF", u2, c2), std::make_pair(false, false));
    EXPECT_EQ(u2.Potar[0], "11");
    // The whole editor is compared with a default one that has only its PWM changed, so a failed
    // read may not touch another field either.
    EXPECT_EQ(c2, [] {
        TEditeurUser e;
        e.PWM = "0001";
        return e;
    }());
}

// The fixed value 0x2A5 is 677; divided by 4 it gives 169.25, shown as 169.
TEST_F(ConsoleQ7, CommandesSimples) {
    // Raw value 0x2A5 divided by 4, in base 10.
    EXPECT_EQ(modele.Acquisition1Point("0000BEEF"), "169");
    // An unknown address is still sent and simply gets no answer, while text that is not an
    // address sends nothing. That is why five frames are expected below for six commands.
    EXPECT_EQ(modele.Acquisition1Point("DEADBEEF"), "");
    EXPECT_EQ(modele.Acquisition1Point("pas hex"), "");
    modele.ModeAcquisition("0000BEEF", "03");
    EXPECT_EQ(boite->Capteur(1).Mode, 3);
    std::vector<int> attentes;
    // The hook takes the place of the real waiting, so the test runs at once and can check the two
    // pauses of 100 ms.
    modele.Attente = [&](int ms) { attentes.push_back(ms); };
    // The text holds two bytes: potentiometer 07, then its value 20.
    modele.PotarControle("0000BEEF", "0720");
    EXPECT_EQ(boite->Capteur(1).Potentiometres[7], 0x20);
    modele.PWM("0000BEEF", "1234");
    EXPECT_EQ(boite->Capteur(1).PWM, 0x1234);
    EXPECT_EQ(attentes, (std::vector<int>{100, 100}));
    const std::vector<std::string> f = Frames();
    // The address that does not read sent nothing.
    ASSERT_EQ(f.size(), 5u);
    EXPECT_EQ(f[1], "5DEADBEEF0900");
    EXPECT_EQ(f[2], "50000BEEF1101");
    EXPECT_EQ(f[3], "50000BEEF0502");
    EXPECT_EQ(f[4], "50000BEEF0A02");
}

TEST_F(ConsoleQ7, LibellesEtFermetureAvecLaCarte) {
    boite->Capteur(1).Present = false;
    carte->Moteur().IDFCapteur(0);
    // Identification reports all four slots. Checking the count first keeps the indexes counted
    // back from the end within the list.
    ASSERT_GE(libelles.size(), 4u);
    EXPECT_EQ(libelles[libelles.size() - 4], "0 Capteur 1");
    EXPECT_EQ(libelles[libelles.size() - 1], "3 Capteur 4 :20   /   788");
    // A second console: the first one is told to close and no longer reaches the box.
    ComPtr<IConsoleQ7> premiere = console;
    libelles.clear();
    OleCheck(carte->Console());
    EXPECT_EQ(libelles, std::vector<std::string>{"-1 "});
    WordBool active = WB_TRUE;
    OleCheck(premiere->Get_Active(&active));
    EXPECT_EQ(active, WB_FALSE);
    // A closed console still tells that it is inactive, but refuses whatever would need the box.
    EXPECT_NE(premiere->Present(&active), S_OK);
    // The card released: the console is told to close, then every call fails.
    ComPtr<IConsoleQ7> seconde = console;
    ASSERT_TRUE(seconde);
    // The callback belongs to one console, so the second needs its own before it can report
    // closing.
    OleCheck(seconde->Set_Rappel(&ConsoleQ7::Rappel, this));
    libelles.clear();
    OleCheck(carte->CleanBeforeNil());
    Liberer();
    EXPECT_EQ(libelles, std::vector<std::string>{"-1 "});
    // The object outlives its card thanks to the reference held here, so the call is valid and
    // must return an error with its message.
    EXPECT_NE(seconde->RechargeSegments(), S_OK);
    TErrorInfo info;
    PiroxGetErrorInfo(&info);
    EXPECT_EQ(info.Description, "La console n'est plus reliée au boîtier");
}

} // namespace
