// Object XML: writing (byte-exact against fixtures), both reading engines and their differences.
#include "../chemins_construction.h"
#include "core/base/xml/lowxquickrtti.h"
#include "core/base/xml/middlexnode.h"
#include "core/base/xml/middlexquickrtti.h"
#include "shared/runtime.h"
#include "tests/core/xml_objets.h"

#include <gtest/gtest.h>

#include <bit>
#include <fstream>
#include <sstream>

using namespace xmltest;

namespace {

// Checks the text that object XML writes, byte for byte where fixtures exist, and what the two
// engines read back: the node tree, chosen by the default constructor, and the string search,
// chosen by CreateSpeed. Some tests go through GetDataXML and SetDataXML on an object; others
// drive an engine directly, binding it with SetRTTIObject before they use properties by name. The
// decimal separator is state outside the objects, so tests that depend on it hold a Separateur for
// their scope. Where the engines disagree, the tables give one expected result for each, and those
// differences are part of the contract.
std::string Fixture(const std::string& nom) {
    std::ifstream f(std::string(CheminSource()) + "/tests/core/data/xml/" + nom, std::ios::binary);
    std::stringstream s;
    // A fixture that cannot be opened gives an empty text, so the comparison fails instead of
    // passing.
    s << f.rdbuf();
    return s.str();
}

// Runs a test body under a decimal separator, restoring the previous one.
class Separateur {
public:
    // The old separator is saved in the initializer list, before the body replaces it.
    explicit Separateur(char c) : avant_(PiroxSeparateurDecimal()) { PiroxSetSeparateurDecimal(c); }
    // Being a destructor, this also runs when an ASSERT returns early or an exception leaves the
    // test.
    ~Separateur() { PiroxSetSeparateurDecimal(avant_); }

private:
    char avant_;
};

enum class Moteur { Arbre, Recherche };

// The engine is fixed when the object is constructed, so choosing one means choosing a
// constructor.
std::unique_ptr<TObjetTest> Nouveau(Moteur m) {
    return m == Moteur::Arbre ? std::make_unique<TObjetTest>() : std::make_unique<TObjetTest>(CreateSpeed);
}

} // namespace

TEST(XmlEcriture, ExempleFenetreOctetPourOctet) {
    TParametreFenetre f;
    // The object keeps its initial values (Top 10, Left 120, Height 300, Width 400), so changing a
    // default in the class also changes what the fixture must hold.
    EXPECT_EQ(f.GetDataXML("T"), Fixture("fenetre.xml"));
}

TEST(XmlEcriture, ToutesLesSortesSelonLeSeparateur) {
    for (auto [sep, fixture] : {std::pair{',', "complet_virgule.xml"}, std::pair{'.', "complet_point.xml"}}) {
        Separateur s(sep);
        TObjetTest o;
        o.Remplit();
        EXPECT_EQ(o.GetDataXML("OBJET"), Fixture(fixture)) << fixture;
        // The object is new on each pass, so 1 means that one write calls each hook exactly once,
        // nested objects included.
        EXPECT_EQ(o.NbBeforeGet, 1);
        EXPECT_EQ(o.NbAfterGet, 1);
    }
}

TEST(XmlEcriture, TextesDesReels) {
    Separateur s(',');
    struct Cas {
        double v;
        const char* texte;
    };
    // Plain notation holds up to 123456789012345 and exponent notation starts by 1E15; on the
    // small side 0,0001 is plain and 1E-6 is not. One third shows the limit of 15 significant
    // digits. The separator also applies to the mantissa, as in 2,5E300, while NaN and the
    // infinities are written as words.
    const Cas cas[] = {
        {0.5, "0,5"},
        {-2, "-2"},
        {0, "0"},
        {1e-4, "0,0001"},
        {1e-6, "1E-6"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1.0 / 3, "0,333333333333333"},
        {2.5e300, "2,5E300"},
        {std::nan(""), "NAN"},
        {INFINITY, "INF"},
        {-INFINITY, "-INF"},
    };
    for (const Cas& c : cas) {
        TObjetTest o;
        o.Valeur = c.v;
        TMiddleXQuickRTTI m;
        m.SetRTTIObject(&o);
        EXPECT_EQ(m.PropertyValue("Valeur"), c.texte) << c.v;
    }
}

TEST(XmlEcriture, ListesCollectionsEtObjetsVides) {
    TObjetTest o;
    o.Lignes.Lignes = {"a<", "b", "c"};
    std::string xml = o.GetDataXML("X");
    // The lines follow each other without a line break, and each index is the position in the
    // list.
    EXPECT_NE(
        xml.find("<LIGNES TYPE=\"TStringList\">\r\n<LINE INDEX=\"0\">a&lt;</LINE><LINE INDEX=\"1\">b</LINE>"
                 "<LINE INDEX=\"2\">c</LINE></LIGNES>\r\n"),
        std::string::npos);
    // An empty collection still writes its two tags, whereas a null object and a property of an
    // unsupported kind leave no trace. An empty set, last below, writes an empty element.
    EXPECT_NE(xml.find("<VIDE TYPE=\"TCollection\">\r\n</VIDE>\r\n"), std::string::npos);
    EXPECT_EQ(xml.find("ABSENT"), std::string::npos);
    EXPECT_EQ(xml.find("NOMSOFT"), std::string::npos);
    EXPECT_NE(xml.find(" <STYLESVIDES></STYLESVIDES>\r\n"), std::string::npos);
}

TEST(XmlEcriture, ErreurDUnObjetImbrique) {
    // The node-tree engine names the property; the string-search engine passes the error unchanged.
    TObjetTest arbre;
    // Makes GetHeight throw while the nested object is being written, after Top and Left.
    arbre.Fenetre.EchecLecture = true;
    try {
        arbre.GetDataXML("X");
        FAIL();
    } catch (const std::exception& e) {
        // The name is that of the property holding the nested object, not the Height that failed
        // inside it, and the first message no longer appears in what().
        EXPECT_STREQ(e.what(), "Error Outputting for property [FENETRE]");
    }
    TObjetTest recherche(CreateSpeed);
    recherche.Fenetre.EchecLecture = true;
    try {
        recherche.GetDataXML("X");
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "lecture impossible");
    }
}

TEST(XmlEcriture, SansMoteur) {
    class TSansMoteur : public TXMLAware {
    public:
        // The null pointer stands for the engine, so both saving and loading have nothing to work
        // with.
        TSansMoteur() : TXMLAware(nullptr) {}
    } o;
    // The inner catch checks the message and then rethrows, because EXPECT_THROW must see the
    // exception leave the block.
    EXPECT_THROW(
        {
            try {
                o.SaveToXML("X");
            } catch (const std::exception& e) {
                EXPECT_STREQ(e.what(), "RTTI non chargé.");
                throw;
            }
        },
        std::exception);
    EXPECT_THROW(o.LoadFromXML("X", "<X TYPE=\"\"></X>"), std::exception);
}

TEST(XmlEcriture, AttributsEtIdentifiant) {
    TParametreFenetre f;
    TMiddleXQuickRTTI m;
    // The tag given here is kept when the object is bound: the output begins with F and not with a
    // name taken from the class.
    m.SetTagName("F");
    m.SetRTTIObject(&f);
    m.SetObjectID("7");
    // Moves the named properties from child elements to attributes of the start tag. Names are
    // matched without regard to case, and the blank after the comma is accepted.
    m.SetInTagProperties("top, visible");
    // The two blanks before VISIBLE and the one before ">" belong to the exact output.
    EXPECT_EQ(
        m.XML(),
        "<F TYPE=\"TParametreFenetre\" ID=\"7\" TOP=\"10\"  VISIBLE=\"True\" >\r\n"
        " <LEFT>120</LEFT>\r\n <HEIGHT>300</HEIGHT>\r\n <WIDTH>400</WIDTH>\r\n <DATA></DATA>\r\n</F>\r\n");
    EXPECT_EQ(m.Schema(), "<Not Supported/>");
}

TEST(XmlMarcheur, ListeDesProprietes) {
    TObjetTest o;
    TLowXQuickRTTI m;
    // Before an object is bound the count is -1, which differs from an object without properties.
    EXPECT_EQ(m.propertyCount(), -1);
    m.SetRTTIObject(&o);
    // The default tag is the class name without its leading T; the class type keeps it.
    EXPECT_EQ(m.TagName(), "ObjetTest");
    EXPECT_EQ(m.TagClassType(), "TObjetTest");
    // The walker leaves out tkUString properties, so NomSoft cannot be found although the class
    // table lists it.
    EXPECT_EQ(m.indexof("NomSoft"), -1);
    EXPECT_EQ(m.propertynames(0), "ENTIER");
    EXPECT_EQ(m.propertyTypes(m.indexof("styles")), tkSet);
    EXPECT_EQ(m.propertyVarTypes(m.indexof("Option")), "TEF_Option");
    // The five are Lignes, Fenetre, Absent, Items and Vide: a null object counts as a child.
    EXPECT_EQ(m.ChildObjectCount(), 5);
    EXPECT_EQ(m.ChildObject("fenetre"), &o.Fenetre);
    EXPECT_EQ(m.ChildObject("Absent"), nullptr);
    // A null child still has an engine, so callers can ask for its tag and class type without
    // testing the pointer first.
    EXPECT_EQ(m.ChildEngine("ABSENT")->TagClassType(), "nil");
    EXPECT_EQ(m.ChildEngine("ABSENT")->TagName(), "ABSENT");
    // An empty text stays empty for a string property but becomes NAN for a real one.
    EXPECT_EQ(m.PointEtViguleTODecimalSeparator("Texte", ""), "");
    EXPECT_EQ(m.PointEtViguleTODecimalSeparator("Valeur", ""), "NAN");
    double v = 0;
    EXPECT_TRUE(m.ConversionDuNan("VALEUR", "NAN", v));
    EXPECT_TRUE(std::isnan(v));
    // isnan accepts many bit patterns; this pins the exact one, a quiet NaN with the sign bit set.
    EXPECT_EQ(std::bit_cast<uint64_t>(v), 0xFFF8000000000000u);
    // NAN has a meaning for real properties only, so the same word is refused for an integer.
    EXPECT_FALSE(m.ConversionDuNan("ENTIER", "NAN", v));
}

// An object with every property kind comes back identical through either engine.
TEST(XmlLecture, AllerRetourToutesLesSortes) {
    // Eight combinations: two separators, two writers and two readers, so a text written by one
    // engine must also be readable by the other.
    for (char sep : {',', '.'})
        for (Moteur ecrit : {Moteur::Arbre, Moteur::Recherche})
            for (Moteur lit : {Moteur::Arbre, Moteur::Recherche}) {
                // Covers both the write and the read, which must use the same separator here.
                Separateur s(sep);
                auto source = Nouveau(ecrit);
                source->Remplit();
                std::string xml = source->GetDataXML("OBJET");
                auto o = Nouveau(lit);
                o->SetDataXML("OBJET", xml);
                SCOPED_TRACE(std::string("sep ") + sep + (lit == Moteur::Arbre ? " arbre" : " recherche"));
                EXPECT_EQ(o->Entier, -42);
                EXPECT_EQ(o->Grand, 9007199254740993);
                EXPECT_EQ(o->Caractere, 'A');
                EXPECT_EQ(o->CaractereLarge, u'\u20AC');
                EXPECT_EQ(o->Option, EF_Option);
                EXPECT_FALSE(o->Visible);
                EXPECT_EQ(o->Styles, 0b101);
                EXPECT_EQ(o->StylesVides, 0);
                EXPECT_EQ(o->Valeur, 0.5);
                EXPECT_TRUE(std::isnan(o->Manquant));
                EXPECT_EQ(o->Infini, -INFINITY);
                // Exact equality is possible because these values need few decimal digits; one
                // that needs more than 15 would not come back identical.
                EXPECT_EQ(o->Enorme, 1e20);
                EXPECT_EQ(o->Petit, 1.5e-6);
                EXPECT_EQ(o->Court, "abc");
                EXPECT_EQ(o->Ansi, "été");
                EXPECT_EQ(o->Texte, "si(a<b;1;2) & co");
                EXPECT_EQ(o->Variante, "12.5");
                // The source held "Pirox", but this kind of property is not written, so the reader
                // keeps its initial empty string.
                EXPECT_EQ(o->NomSoft, "");
                EXPECT_EQ(o->Lignes.Lignes, (std::vector<std::string>{"un", "deux", "trois"}));
                EXPECT_EQ(o->Fenetre.Top, 1);
                EXPECT_EQ(o->Fenetre.Height, 3);
                EXPECT_FALSE(o->Fenetre.Visible);
                EXPECT_EQ(o->Fenetre.Data, "<b>gras</b>");
                // An ASSERT, since the lines below index the items.
                ASSERT_EQ(o->Items.Count(), 2);
                EXPECT_EQ(o->Items.Items(0)->ClassName(), "TItemTest");
                EXPECT_EQ(o->Items.Item<TItemTest>(0)->Nom, "premier");
                EXPECT_EQ(o->Items.Item<TItemTest>(0)->Poids, 1.25);
                // A null result would mean that the item came back as a plain TItemTest; the
                // ASSERT also protects the dereferences that follow.
                ASSERT_NE(o->Items.Item<TItemSpecial>(1), nullptr);
                EXPECT_EQ(o->Items.Item<TItemSpecial>(1)->Couleur, 255);
                EXPECT_TRUE(std::isnan(o->Items.Item<TItemSpecial>(1)->Poids));
                EXPECT_EQ(o->Vide.Count(), 0);
                EXPECT_EQ(o->NbBeforeSet, 1);
                EXPECT_EQ(o->NbAfterSet, 1);
            }
}

// The documented differences of the two engines, one case per line.
TEST(XmlLecture, DifferencesDesMoteurs) {
    struct Cas {
        const char* quoi;
        const char* xml;
        // Expected Nom, Noms, SortieActive after reading, node-tree then string-search.
        const char* nomArbre;
        const char* nomRecherche;
        bool sortieArbre;
        bool sortieRecherche;
    };
    // The tree trims values, ignores the case of element names and drops a raw "<", giving "ab"
    // for "a<b"; the search keeps the blanks and the "<" and needs the exact case. They agree
    // elsewhere: NOMS is not taken for NOM, so Nom keeps its default, a leading declaration is
    // skipped, and &quot; stays undecoded while &lt;, &gt; and &amp; are decoded.
    const Cas cas[] = {
        {"blancs autour d'une valeur", "<N TYPE=\"TNoms\">\r\n <NOM> abc </NOM>\r\n</N>\r\n", "abc", " abc ",
         false, false},
        {"casse des noms d'éléments", "<N TYPE=\"TNoms\">\r\n <sortieactive>True</sortieactive>\r\n</N>\r\n",
         "nom", "nom", true, false},
        {"nom préfixe d'un élément précédent", "<N TYPE=\"TNoms\">\r\n <NOMS>x</NOMS>\r\n</N>\r\n", "nom",
         "nom", false, false},
        {"déclaration XML en tête",
         "<?xml version=\"1.0\"?>\r\n<N TYPE=\"TNoms\">\r\n <NOM>d</NOM>\r\n "
         "<SORTIEACTIVE>True</SORTIEACTIVE>\r\n</N>",
         "d", "d", true, true},
        {"« < » brut d'un ancien fichier", "<N TYPE=\"TNoms\">\r\n <NOM>a<b</NOM>\r\n</N>\r\n", "ab", "a<b",
         false, false},
        {"entités", "<N TYPE=\"TNoms\">\r\n <NOM>a&lt;b&amp;c&gt;&quot;</NOM>\r\n</N>\r\n", "a<b&c>&quot;",
         "a<b&c>&quot;", false, false},
        {"élément vide", "<N TYPE=\"TNoms\">\r\n <NOM></NOM>\r\n <SORTIEACTIVE/>\r\n</N>\r\n", "", "", false,
         false},
    };
    for (const Cas& c : cas) {
        // Both objects are new for each case, so "nom" and false in the table mean that the
        // property was not set, or was set to that same value.
        TNoms arbre;
        arbre.SetDataXML("N", c.xml);
        EXPECT_EQ(arbre.Nom, c.nomArbre) << c.quoi;
        EXPECT_EQ(arbre.SortieActive, c.sortieArbre) << c.quoi;
        TNoms recherche(CreateSpeed);
        recherche.SetDataXML("N", c.xml);
        EXPECT_EQ(recherche.Nom, c.nomRecherche) << c.quoi;
        EXPECT_EQ(recherche.SortieActive, c.sortieRecherche) << c.quoi;
    }
}

TEST(XmlLecture, ItemsDeCollection) {
    struct Cas {
        const char* quoi;
        const char* items;
        int nbArbre;     // -1: "Error Handling class [" + classe + "]"
        int nbRecherche; // -1: an error
        const char* classe;
    };
    // An item without child elements is ignored by the tree and created by the search. An empty
    // TYPE is an error for the tree, with an empty class name in the message, while the search
    // still adds an item. Both refuse an unknown class and a registered one that is not a
    // collection item, and both accept a derived class whatever its case.
    const Cas cas[] = {
        {"item sans élément enfant", "<ItemTest TYPE=\"TItemTest\"></ItemTest>", 0, 1, ""},
        {"TYPE vide", "<ItemTest TYPE=\"\">\r\n <NOM>x</NOM>\r\n</ItemTest>", -1, 1, ""},
        {"classe non enregistrée", "<ItemTest TYPE=\"TInconnue\">\r\n <NOM>x</NOM>\r\n</ItemTest>", -1, -1,
         "TInconnue"},
        {"classe enregistrée mais étrangère à la collection",
         "<ItemTest TYPE=\"TParametreFenetre\">\r\n <TOP>1</TOP>\r\n</ItemTest>", -1, -1,
         "TParametreFenetre"},
        {"classe dérivée, casse différente",
         "<ItemTest TYPE=\"titemspecial\">\r\n <COULEUR>3</COULEUR>\r\n</ItemTest>", 1, 1, ""},
    };
    for (const Cas& c : cas) {
        std::string xml = std::string("<O TYPE=\"TObjetTest\">\r\n<ITEMS TYPE=\"TCollection\">\r\n") +
                          c.items + "\r\n</ITEMS>\r\n</O>\r\n";
        for (Moteur m : {Moteur::Arbre, Moteur::Recherche}) {
            auto o = Nouveau(m);
            // Reading replaces the content of the collection: if this item survived, the counts
            // would be one too high.
            o->Items.Add();
            int attendu = m == Moteur::Arbre ? c.nbArbre : c.nbRecherche;
            if (attendu < 0) {
                try {
                    o->SetDataXML("O", xml);
                    // ADD_FAILURE records the problem and lets the other cases run, where FAIL
                    // would leave the test.
                    ADD_FAILURE() << c.quoi;
                } catch (const std::exception& e) {
                    // Only the wording of the tree engine is fixed; for the search engine,
                    // throwing is enough.
                    if (m == Moteur::Arbre) {
                        EXPECT_EQ(std::string(e.what()),
                                  std::string("Error Handling class [") + c.classe + "]")
                            << c.quoi;
                    }
                }
            } else {
                o->SetDataXML("O", xml);
                EXPECT_EQ(o->Items.Count(), attendu) << c.quoi;
            }
        }
    }
}

TEST(XmlLecture, ValeursIllisiblesVidesOuAbsentes) {
    for (Moteur m : {Moteur::Arbre, Moteur::Recherche}) {
        auto o = Nouveau(m);
        // Apart from Visible, which starts true, the starting values differ from the defaults, so
        // a property left alone can be told from one that was reset.
        o->Entier = 5;
        o->Grand = 6;
        o->Option = EF_Autre;
        o->Valeur = 2;
        o->Manquant = 3;
        o->Styles = 1;
        o->Texte = "t";
        o->Caractere = 'q';
        o->Lignes.Lignes = {"garde"};
        // Values that cannot be converted leave the property as it was: a word for an integer, a
        // number beyond 64 bits, a character code above 255, an unknown enumeration name. Empty
        // elements do count as values: NaN for a real, an empty string for a text, False for a
        // boolean. LIGNES is missing, so the list keeps "garde".
        o->SetDataXML("O", "<O TYPE=\"TObjetTest\">\r\n"
                           " <ENTIER>douze</ENTIER>\r\n"
                           " <GRAND>99999999999999999999999</GRAND>\r\n"
                           " <CARACTERE>300</CARACTERE>\r\n"
                           " <OPTION>EF_Rien</OPTION>\r\n"
                           " <STYLES>fsBold,fsGras</STYLES>\r\n"
                           " <VALEUR>1.5</VALEUR>\r\n"
                           " <MANQUANT></MANQUANT>\r\n"
                           " <TEXTE></TEXTE>\r\n"
                           " <VISIBLE></VISIBLE>\r\n"
                           "</O>\r\n");
        SCOPED_TRACE(m == Moteur::Arbre ? "arbre" : "recherche");
        EXPECT_EQ(o->Entier, 5);
        EXPECT_EQ(o->Grand, 6);
        EXPECT_EQ(o->Caractere, 'q');
        EXPECT_EQ(o->Option, EF_Autre);
        EXPECT_EQ(o->Styles, 1);
        EXPECT_EQ(o->Valeur, 1.5);
        EXPECT_TRUE(std::isnan(o->Manquant));
        EXPECT_EQ(o->Texte, "");
        EXPECT_FALSE(o->Visible);
        EXPECT_EQ(o->Lignes.Lignes, std::vector<std::string>{"garde"});
    }
}

TEST(XmlLecture, NombresAcceptes) {
    struct Cas {
        const char* texte;
        double attendu;
    };
    // Point and comma are both accepted under either separator, so a text written with one setting
    // can be read with the other. A leading plus sign and surrounding blanks are accepted too.
    const Cas cas[] = {{"1.5", 1.5},        {"1,5", 1.5},      {"-2,5E-3", -2.5e-3},
                       {"+4", 4},           {"INF", INFINITY}, {"+INF", INFINITY},
                       {"-INF", -INFINITY}, {" 7 ", 7},        {"1E20", 1e20}};
    for (char sep : {',', '.'}) {
        for (const Cas& c : cas) {
            Separateur s(sep);
            TObjetTest o;
            TMiddleXQuickRTTI m;
            m.SetRTTIObject(&o);
            m.SetPropertyValue("VALEUR", c.texte);
            EXPECT_EQ(o.Valeur, c.attendu) << c.texte;
        }
    }
    TObjetTest o;
    TMiddleXQuickRTTI m;
    m.SetRTTIObject(&o);
    m.SetPropertyValue("VALEUR", "NAN");
    EXPECT_EQ(std::bit_cast<uint64_t>(o.Valeur), 0xFFF8000000000000u);
    // The object holds NaN at this point, which equals nothing, so a known value is needed to see
    // that the refused texts change nothing.
    o.Valeur = 3;
    // The whole text must be a number: stopping at the first bad character would turn "1.2.3" into
    // 1.2, and a hexadecimal reading would turn "0x10" into 16.
    for (const char* faux : {"abc", "1.2.3", "0x10", "1,5e", "--1"}) {
        m.SetPropertyValue("VALEUR", faux);
        EXPECT_EQ(o.Valeur, 3) << faux;
    }
}

TEST(XmlLecture, AutreClasseEtObjetImbriqueAbsent) {
    // A text written for another class sets only the properties whose names it finds.
    TParametreFenetre f;
    // This Top is written directly under O. The nested Fenetre of the object read below has a Top
    // as well, which must not pick it up.
    f.Top = 77;
    std::string xml = f.GetDataXML("O");
    for (Moteur m : {Moteur::Arbre, Moteur::Recherche}) {
        auto o = Nouveau(m);
        o->Remplit();
        o->SetDataXML("O", xml);
        EXPECT_EQ(o->Entier, -42);
        // Still the 1 set by Remplit: with no FENETRE element in the text, the nested object is
        // not touched.
        EXPECT_EQ(o->Fenetre.Top, 1);
        EXPECT_EQ(o->Items.Count(), 2);
        EXPECT_EQ(o->Lignes.Count(), 3);
    }
}

TEST(XmlNoeud, AnalyseEtReecriture) {
    TMiddleXNode n;
    // Set before parsing; elements without content are then written in the short form, as in "<E
    // />".
    n.SetShortTags(true);
    n.SetXML("<?xml version=\"1.0\"?><R a=\"1\" b=x c=\"d e\">  corps <E/><F g=\"2\" /><G>v</G></R>");
    EXPECT_EQ(n.Tag(), "R");
    EXPECT_EQ(n.Attribut("a"), "1");
    EXPECT_EQ(n.Attribut("b"), "x");
    EXPECT_EQ(n.Attribut("c"), "d");
    ASSERT_EQ(n.ChildNodeCount(), 3);
    EXPECT_EQ(n.ChildNode(0)->Tag(), "E");
    // E has no content, so there is nothing to build.
    EXPECT_FALSE(n.ChildNode(0)->BuildChildren());
    EXPECT_EQ(n.ChildNode(1)->Attribut("g"), "2");
    // The empty elements cleared the text before them.
    EXPECT_EQ(n.ChildNode(2)->Body(), "v");
    // Names are compared without regard to case and positions start at 0: E, F, then G at 2.
    EXPECT_EQ(n.IndexByName("g"), 2);
    EXPECT_EQ(n.IndexByName("H"), -1);
    EXPECT_EQ(n.ChildNode(0)->XML(), "<E />\r\n");
    // An attribute value cannot hold a blank.
    EXPECT_EQ(n.XML(), "<R a=\"1\" b=\"x\" c=\"d\" e\"=\"\"><E />\r\n<F g=\"2\" />\r\n<G>v</G>\r\n</R>\r\n");
    // The stored value is the children alone, without the R tag around them.
    EXPECT_EQ(n.StoredValue(), "<E />\r\n<F g=\"2\" />\r\n<G>v</G>\r\n");
    // A node made by the parser does not parse.
    n.ChildNode(2)->SetXML("<Z>1</Z>");
    EXPECT_EQ(n.ChildNode(2)->Tag(), "G");
    n.DeleteChildNode(0);
    EXPECT_EQ(n.ChildNodeCount(), 2);
    TMiddleXNode* a = n.AddChildNode();
    // The new child takes the short-tag setting of its parent.
    EXPECT_TRUE(a->ShortTags());
    EXPECT_EQ(a->Parent(), &n);
    // A node without a tag writes nothing.
    EXPECT_EQ(a->XML(), "");
}

TEST(XmlNoeud, ImbricationTropProfonde) {
    std::string xml;
    // None of these tags is closed, so the nesting reaches 100000 levels; a recursive parser
    // without a limit could exhaust the stack.
    for (int k = 0; k < 100000; ++k)
        xml += "<a>";
    TMiddleXNode n;
    EXPECT_THROW(n.SetXML(xml), std::exception);
    TObjetTest o;
    // The same limit has to hold when the text arrives through an object and not through a node.
    EXPECT_THROW(o.SetDataXML("a", "<a " + xml + "</a>"), std::exception);
    std::string juste;
    // The bound is inclusive, so this makes ProfondeurMax + 1 nested tags, a depth that must still
    // be accepted. Parsing it with n also shows that a node can be used again after a refused
    // text.
    for (int k = 0; k <= TMiddleXNode::ProfondeurMax; ++k)
        juste += "<a>";
    EXPECT_NO_THROW(n.SetXML(juste));
}
