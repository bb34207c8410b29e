// The spreadsheet printed as a table: numbered rows, the filled columns with their names, units and
// values, a title with the page header text and a footer with date, time and page. One layout pass
// counts the pages and, given a painter, draws them.
#include "app/processing/fichetableur.h"
#include "app/main/langue/traducteurfiches.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/lignes.h"
#include "shared/safecall.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// The row r of the table is at index r + 2 of Textes. Largeur is in printer pixels and can be set
// only once all the texts are known.
struct TColonneImprimee {
    QStringList Textes; // name, unit, then the values
    double Largeur = 0;
};

} // namespace

// Counting and drawing share the same measurements, so the count announced matches the pages drawn
// on an identically set printer. Without a painter the method returns just before the drawing.
int TFicheTableur::MiseEnPage(QPrinter& printer, QPainter* p) {
    FinPeinture();
    const int32_t hauteur = FManagerTableur->HauteurMinimum();
    const int32_t nonVide = FManagerTableur->HauteurMinimum_NonVide();
    QFont police(QStringLiteral("Arial"));
    police.setPointSizeF(8.25);
    const QFontMetricsF fm(police, &printer);
    const double dpi = printer.logicalDpiX();
    // Sizes are written for a 96 dpi screen and scaled to the printer: at 600 dpi, 20 becomes 125.
    auto pixels = [dpi](double ecran) { return ecran * dpi / 96.0; };

    // Column 1: the row numbers; then each filled column in order.
    std::vector<TColonneImprimee> colonnes;
    TColonneImprimee numeros;
    numeros.Textes << QString::fromStdString(MsgPoints2()) << QString();
    for (int32_t i = 1; i <= hauteur; ++i)
        numeros.Textes << QString::fromStdString(i18n::_("n° %1")).arg(i);
    colonnes.push_back(numeros);
    const bool formules = AfficheFormules();
    for (const std::string& entree : LignesTexte(FManagerTableur->GetListeCourbe())) {
        if (entree.empty()) continue;
        TColonneImprimee c;
        // EnteteColonne wants a column position, while the list gives only entries, so the
        // position is searched for. An entry shown twice yields its first position.
        const int index = [&] {
            for (int k = 0; k < FManagerTableur->LargeurMinimum(); ++k)
                if (FManagerTableur->FournirAffichage(k) == entree) return k;
            return -1;
        }();
        bool x = false;
        ComPtr<ICourbe1D> v;
        if (!TManagerTableur::Courbe(entree, &x, &v) || !v) {
            // An entry whose curve cannot be found keeps its place with blank headings; its value
            // cells are drawn empty too.
            c.Textes << QString() << QString();
            colonnes.push_back(c);
            continue;
        }
        const auto [nom, unite] = EnteteColonne(index);
        c.Textes << QString::fromStdString(nom) << QString::fromStdString(unite);
        int32_t n = 0;
        OleCheck(v->Get_NbData(&n));
        for (int32_t i = 0; i < nonVide; ++i) {
            // Rows beyond this curve's own points pass NaN: with n = 3 and nonVide = 5, rows 3 and
            // 4 do.
            double valeur = NAN;
            if (i < n) OleCheck(v->Get_Valeur(i, &valeur));
            c.Textes << QString::fromStdString(
                ValeurOuFormule(entree, i, FAffichageUnite, false, formules, valeur, v));
        }
        colonnes.push_back(c);
    }
    for (TColonneImprimee& c : colonnes) {
        double l = 0;
        for (const QString& t : c.Textes)
            l = std::max(l, fm.horizontalAdvance(t));
        // The widest text gets 7 screen pixels of padding, then 40 % more. At 96 dpi, a text of 50
        // gives 57 * 1.4 = 79.8, rounded to 80.
        c.Largeur = std::round((l + pixels(5) + pixels(2)) * 1.4);
    }
    colonnes[0].Largeur = std::max(colonnes[0].Largeur, pixels(20));

    // The page: margins, title and footer bands.
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    // The margin is 12.5 screen pixels, inside the printer's own margins. Only the size of `page`
    // is used, as the painter's origin is already the corner of the paintable area.
    const double marge = pixels(50) / 4;
    const QRectF zone(marge, marge, page.width() - 2 * marge, page.height() - 2 * marge);
    // The header's lines under the title, one per line.
    const QStringList lignesEntete =
        QString::fromStdString(ChaineEntete).split(QRegularExpression("\\r\\n|\\n|\\r"), Qt::SkipEmptyParts);
    // The first header line shares the title's line, so n header lines need n lines of height, and
    // at least one is reserved for the title.
    const double enTete = pixels(20) + fm.height() * std::max<qsizetype>(1, lignesEntete.size());
    const double pied = pixels(7) + fm.height();
    const double ligne = fm.height() + pixels(4);
    // Two lines are taken off for the name and unit rows repeated on each page. The minimum of 1
    // also keeps the division for pagesLignes valid.
    const int lignesParPage = std::max(1, static_cast<int>((zone.height() - enTete - pied) / ligne) - 2);
    // Bands of columns that fit the width, each repeating the row numbers.
    std::vector<std::pair<size_t, size_t>> bandes;
    // The test on bandes.empty() gives one band even without data columns, so the row numbers
    // still print; the break then ends a loop that could not advance.
    for (size_t debut = 1; debut < colonnes.size() || bandes.empty();) {
        double l = colonnes[0].Largeur;
        size_t fin = debut;
        // The first column of a band is accepted whatever its width, otherwise one wider than the
        // page would block the loop. With a width of 700, numbers of 60 and columns of 300, 300
        // and 200, the bands are [1, 3) and [3, 4).
        while (fin < colonnes.size() && (fin == debut || l + colonnes[fin].Largeur <= zone.width()))
            l += colonnes[fin++].Largeur;
        bandes.emplace_back(debut, fin);
        if (fin == debut) break;
        debut = fin;
    }
    // The division rounds up: 85 rows at 40 per page give 124 / 40 = 3 pages. An empty table still
    // takes one.
    const int pagesLignes = std::max(1, static_cast<int>((hauteur + lignesParPage - 1) / lignesParPage));
    const int pages = pagesLignes * static_cast<int>(bandes.size());
    if (!p) return pages;

    // The month's name in the program's language.
    const QString date = LocaleDuProgramme().toString(QDate::currentDate(), QStringLiteral("d-MMM-yyyy"));
    const QString heure = QTime::currentTime().toString(QStringLiteral("hh:mm"));
    const QString titre = QString::fromStdString(i18n::_("Tableur PIROX"));
    p->setFont(police);
    int numero = 0;
    // All the rows of one band are printed before the next band of columns begins.
    for (const auto& [debut, fin] : bandes)
        for (int pl = 0; pl < pagesLignes; ++pl) {
            // Starting the painter already opened the first page, so a new one is asked for only
            // from the second on. The increment leaves `numero` counting from 1 for the footer.
            if (numero++ > 0) printer.newPage();
            p->setPen(Qt::black);
            QString haut = titre;
            for (qsizetype k = 0; k < lignesEntete.size(); ++k) haut += (k == 0 ? "   " : "\n") + lignesEntete[k];
            p->drawText(QRectF(zone.left(), zone.top(), zone.width(), enTete), Qt::AlignLeft | Qt::AlignTop,
                        haut);
            const QRectF bas(zone.left(), zone.bottom() - pied, zone.width(), pied);
            p->drawText(bas, Qt::AlignLeft | Qt::AlignBottom, date);
            p->drawText(bas, Qt::AlignHCenter | Qt::AlignBottom, heure);
            p->drawText(bas, Qt::AlignRight | Qt::AlignBottom, QString::number(numero));
            std::vector<size_t> imprimees{0};
            for (size_t c = debut; c < fin; ++c)
                imprimees.push_back(c);
            const int premiere = pl * lignesParPage;
            const int derniere = std::min<int>(hauteur, premiere + lignesParPage);
            double x = zone.left();
            for (size_t c : imprimees) {
                const TColonneImprimee& col = colonnes[c];
                double y = zone.top() + enTete;
                auto cellule = [&](const QString& t, bool centre) {
                    const QRectF r(x, y, col.Largeur, ligne);
                    p->drawRect(r);
                    p->drawText(r.adjusted(pixels(2), 0, -pixels(2), 0),
                                (centre ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter, t);
                    y += ligne;
                };
                cellule(col.Textes.value(0), true);
                cellule(col.Textes.value(1), true);
                // value() returns an empty text past the end of the list, so shorter columns get
                // empty framed cells down to the last row.
                for (int r = premiere; r < derniere; ++r)
                    cellule(col.Textes.value(r + 2), false);
                x += col.Largeur;
            }
        }
    return pages;
}

namespace {

// Both printing paths and the page count go through here; the orientation is forced because it
// decides how many rows and columns fit on a page.
void PreparePage(QPrinter& printer, int copies) {
    printer.setDocName(QStringLiteral("PIROX"));
    printer.setCopyCount(std::max(copies, 1));
    printer.setPageOrientation(QPageLayout::Portrait);
}

} // namespace

int TFicheTableur::ImprimerGrille(int copies, bool imprimer, const QString& pdf) {
    QPrinter printer(QPrinter::HighResolution);
    if (!pdf.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    } else if (QPrinterInfo::availablePrinters().isEmpty()) {
        if (imprimer) LeverInformation(i18n::_("Aucune imprimante installée"));
        // Counting the pages needs no printer: the layout of a PDF page of the same size.
        printer.setOutputFormat(QPrinter::PdfFormat);
    }
    PreparePage(printer, copies);
    // Counting ends before any painter is opened, so no print job starts and no file is written.
    if (!imprimer) return MiseEnPage(printer, nullptr);
    // Declared before the painter, it is destroyed after it, also when an error leaves the method.
    // Termine is reached only once the painter has ended successfully.
    TSortiePdf sortie(printer);
    QPainter p;
    if (!p.begin(&printer)) LeverInformation(i18n::_("Aucune imprimante installée"));
    const int pages = MiseEnPage(printer, &p);
    if (!p.end()) LeveErreurNiveau1(i18n::_("Impression impossible"));
    sortie.Termine();
    return pages;
}

// The caller chooses the printer, but its document name, copy count and orientation are
// overwritten before drawing.
void TFicheTableur::Imprime(QPrinter& imprimante, int copies) {
    PreparePage(imprimante, copies);
    QPainter p;
    if (!p.begin(&imprimante)) LeverInformation(i18n::_("Aucune imprimante installée"));
    MiseEnPage(imprimante, &p);
    if (!p.end()) LeveErreurNiveau1(i18n::_("Impression impossible"));
}

// The number of copies does not enter the layout, so 1 serves for any count.
int TFicheTableur::NbPageImpression() {
    return ImprimerGrille(1, false);
}
