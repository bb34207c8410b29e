// Notes sheet speed: 1 MB of rich text loaded into the notes window from its document block (Base64
// decoded, read, laid into the editor) and saved back (written, Base64 encoded); goal: each under
// 200 ms.
#include "app/main/fichefeuilledenote.h"
#include "app/main/richedit.h"
#include "core/base/texte/base64crc.h"
#include "core/base/texte/rtf.h"

#include <QApplication>
#include <QTextEdit>
#include <benchmark/benchmark.h>

#include <string>

namespace {

QApplication& Application() {
    static int argc = 1;
    static char nom[] = "bench_notes";
    static char* argv[] = {nom, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// About 1 MB of rich text: styled paragraphs, bullets and indents.
std::string NotesDUnMega() {
    TDocumentRtf d;
    TStyleRtf a, b;
    a.Police = "DejaVu Sans";
    b = a;
    b.Gras = true;
    b.Couleur = 0x0000FF;
    std::string rtf;
    for (int i = 0; rtf.size() < 1000000; ++i) {
        TParagrapheRtf p{i % 3 == 0 ? TAlignementRtf::Centre : TAlignementRtf::Gauche,
                         {{"Mesure " + std::to_string(i) + " : U = 5,02 V \xC2\xB1 2 % ", a}, {"é α €", b}}};
        p.Puce = i % 5 == 0;
        p.RetraitGauche = (i % 4) * 360;
        d.Paragraphes.push_back(std::move(p));
        if (i % 1000 == 999) rtf = EcritRtf(d);
    }
    return EcritRtf(d);
}

void BM_ChargeNotes(benchmark::State& state) {
    Application();
    const std::string encode = Base64EncodeChaine(NotesDUnMega());
    TFicheFeuilleDeNote f;
    for (auto _ : state) {
        f.ParametreFeuilleDeNote.Texte.clear();
        f.ParametreFeuilleDeNote.TexteEncode = encode;
        f.SetTexte(f.ParametreFeuilleDeNote.LireTexte());
    }
    state.counters["octets"] = static_cast<double>(encode.size());
}
BENCHMARK(BM_ChargeNotes)->Unit(benchmark::kMillisecond);

void BM_SauveNotes(benchmark::State& state) {
    Application();
    TFicheFeuilleDeNote f;
    f.SetTexte(NotesDUnMega());
    for (auto _ : state) benchmark::DoNotOptimize(Base64EncodeChaine(f.GetTexte()));
}
BENCHMARK(BM_SauveNotes)->Unit(benchmark::kMillisecond);

} // namespace
