#include "app/graph3d/graph3d.h"

#include "core/base/langue/i18n.h"

#include <QLabel>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include <dlfcn.h>
#include <link.h>

void CartesienVersSpherique(double x, double y, double z, double& r, double& phi, double& theta) {
    if (x == 0 && y == 0 && z == 0) return;
    r = std::sqrt(x * x + y * y + z * z);
    if (y == 0)
        phi = x > 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
    else
        phi = std::atan2(x, y);
    theta = std::acos(std::clamp(z / r, -1.0, 1.0));
}

void SpheriqueVersCartesien(double r, double phi, double theta, double& x, double& y, double& z) {
    x = r * std::sin(theta) * std::sin(phi);
    y = r * std::sin(theta) * std::cos(phi);
    z = r * std::cos(theta);
}

namespace {

TSommet3D Sommet(float x, float y, float z, TCouleur c) {
    return {x, y, z, RougeDe(c) / 255.0f, VertDe(c) / 255.0f, BleuDe(c) / 255.0f};
}

void Ligne(std::vector<TSommet3D>& v, float x1, float y1, float z1, float x2, float y2, float z2, TCouleur c1,
           TCouleur c2) {
    v.push_back(Sommet(x1, y1, z1, c1));
    v.push_back(Sommet(x2, y2, z2, c2));
}

constexpr const char* kVertex = R"(
attribute highp vec3 position;
attribute lowp vec3 couleur;
uniform highp mat4 matrice;
varying lowp vec3 teinte;
void main() {
    teinte = couleur;
    gl_Position = matrice * vec4(position, 1.0);
}
)";
constexpr const char* kFragment = R"(
varying lowp vec3 teinte;
void main() {
    gl_FragColor = vec4(teinte, 1.0);
}
)";

} // namespace

// The OpenGL view inside the panel: its buffers follow the panel's data.
class TVueOpenGL3D : public QOpenGLWidget, protected QOpenGLFunctions {
public:
    explicit TVueOpenGL3D(TGraph3D* panneau) : QOpenGLWidget(panneau), FPanneau(panneau) {
        setMouseTracking(false);
    }
    ~TVueOpenGL3D() override {
        if (!FPret) return;
        makeCurrent();
        FSurface.destroy();
        FLignes.destroy();
        FBande.destroy();
        FProgramme.reset();
        doneCurrent();
    }
    bool Pret() const { return FPret; }
    void DessineMaintenant() {
        if (!FPret) return;
        makeCurrent();
        paintGL();
        glFinish();
        doneCurrent();
    }
    int ChargementsSurface = 0, ChargementsLignes = 0;

protected:
    void initializeGL() override {
        initializeOpenGLFunctions();
        FProgramme = std::make_unique<QOpenGLShaderProgram>();
        FProgramme->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertex);
        FProgramme->addShaderFromSourceCode(QOpenGLShader::Fragment, kFragment);
        FProgramme->bindAttributeLocation("position", 0);
        FProgramme->bindAttributeLocation("couleur", 1);
        FPret = FProgramme->link();
        for (QOpenGLBuffer* b : {&FSurface, &FLignes, &FBande})
            b->create();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glClearDepthf(1.0f);
    }
    void paintGL() override {
        const TGraph3D& p = *FPanneau;
        glClearColor(RougeDe(p.ColorBackground) / 255.0f, VertDe(p.ColorBackground) / 255.0f,
                     BleuDe(p.ColorBackground) / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (!FPret || !p.FActive) return;
        const qreal ratio = devicePixelRatioF();
        glViewport(0, 0, static_cast<GLsizei>(width() * ratio), static_cast<GLsizei>(height() * ratio));
        FProgramme->bind();
        FProgramme->setUniformValue("matrice", p.Projection() * p.Camera());
        const TCleSurface cs{
            p.FGeneration,    static_cast<int>(p.CouleurRepresentation),     p.Color_Degrade1,
            p.Color_Degrade2, static_cast<int>(p.TypeCouleurRepresentation), p.WireFrame};
        if (!(cs == FCleSurface)) {
            Charge(FSurface, p.SommetsSurface(), FNbSurface);
            FCleSurface = cs;
            ++ChargementsSurface;
        }
        const double phi = p.Azimut();
        const TCleLignes cl{p.FGeneration, TGraph3D::MurX(phi), TGraph3D::MurY(phi),
                            p.Axis,        p.Wavelength,        p.VCoupeX,
                            p.VCoupeY,     p.ColorAxis1,        p.ColorAxis2};
        if (!(cl == FCleLignes)) {
            Charge(FLignes, p.SommetsLignes(), FNbLignes);
            Charge(FBande, p.SommetsBande(), FNbBande);
            FCleLignes = cl;
            ++ChargementsLignes;
        }
        Dessine(FLignes, FNbLignes, GL_LINES);
        Dessine(FBande, FNbBande, GL_TRIANGLES);
        Dessine(FSurface, FNbSurface, p.WireFrame ? GL_LINES : GL_TRIANGLES);
        FProgramme->release();
    }
    // The panel handles the mouse.
    void mousePressEvent(QMouseEvent* e) override { e->ignore(); }
    void mouseMoveEvent(QMouseEvent* e) override { e->ignore(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->ignore(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->ignore(); }

private:
    struct TCleSurface {
        uint64_t Generation = ~uint64_t{0};
        int Mode = -1;
        TCouleur C1 = 0, C2 = 0;
        int Palette = -1;
        bool Fil = false;
        bool operator==(const TCleSurface&) const = default;
    };
    struct TCleLignes {
        uint64_t Generation = ~uint64_t{0};
        float MurX = 0, MurY = 0;
        bool Axe = false, Bande = false;
        double CoupeX = 0, CoupeY = 0;
        TCouleur A1 = 0, A2 = 0;
        // NaN cut positions compare equal to each other.
        bool operator==(const TCleLignes& o) const {
            auto egal = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
            return Generation == o.Generation && MurX == o.MurX && MurY == o.MurY && Axe == o.Axe &&
                   Bande == o.Bande && egal(CoupeX, o.CoupeX) && egal(CoupeY, o.CoupeY) && A1 == o.A1 &&
                   A2 == o.A2;
        }
    };
    void Charge(QOpenGLBuffer& b, const std::vector<TSommet3D>& v, int& nb) {
        b.bind();
        b.allocate(v.data(), static_cast<int>(v.size() * sizeof(TSommet3D)));
        b.release();
        nb = static_cast<int>(v.size());
    }
    void Dessine(QOpenGLBuffer& b, int nb, GLenum mode) {
        if (nb == 0) return;
        b.bind();
        FProgramme->enableAttributeArray(0);
        FProgramme->enableAttributeArray(1);
        FProgramme->setAttributeBuffer(0, GL_FLOAT, 0, 3, sizeof(TSommet3D));
        FProgramme->setAttributeBuffer(1, GL_FLOAT, 3 * sizeof(float), 3, sizeof(TSommet3D));
        glDrawArrays(mode, 0, nb);
        FProgramme->disableAttributeArray(0);
        FProgramme->disableAttributeArray(1);
        b.release();
    }

    TGraph3D* FPanneau;
    std::unique_ptr<QOpenGLShaderProgram> FProgramme;
    QOpenGLBuffer FSurface{QOpenGLBuffer::VertexBuffer}, FLignes{QOpenGLBuffer::VertexBuffer},
        FBande{QOpenGLBuffer::VertexBuffer};
    int FNbSurface = 0, FNbLignes = 0, FNbBande = 0;
    TCleSurface FCleSurface;
    TCleLignes FCleLignes;
    bool FPret = false;
};

TGraph3D::TGraph3D(QWidget* parent) : QWidget(parent) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
}

TGraph3D::~TGraph3D() = default;

namespace {
// Mesa unloads its driver when the display closes at the program's end, and blocks the driver never
// frees are then lost: the driver stays loaded until the process ends.
void GardePiloteOpenGL() {
    std::vector<std::string> pilotes;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* donnees) -> int {
            const std::string_view nom = info->dlpi_name ? info->dlpi_name : "";
            if (nom.find("_dri.so") != std::string_view::npos ||
                nom.find("libgallium") != std::string_view::npos)
                static_cast<std::vector<std::string>*>(donnees)->emplace_back(nom);
            return 0;
        },
        &pilotes);
    for (const std::string& p : pilotes)
        dlopen(p.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
} // namespace

bool TGraph3D::OpenGLDisponible() {
    static const bool disponible = [] {
        QOpenGLContext c;
        if (!c.create()) return false;
        QOffscreenSurface s;
        s.setFormat(c.format());
        s.create();
        if (!s.isValid()) return false;
        const bool ok = c.makeCurrent(&s);
        if (ok) {
            GardePiloteOpenGL();
            c.doneCurrent();
        }
        return ok;
    }();
    return disponible;
}

void TGraph3D::SetActive(bool v) {
    FActive = v;
    if (!v) return;
    if (!FVue && !FMessage) {
        if (OpenGLDisponible()) {
            FVue = new TVueOpenGL3D(this);
            layout()->addWidget(FVue);
            FVue->show();
        } else {
            FMessage = new QLabel(
                QString::fromStdString(i18n::_(
                    "OpenGL n'est pas disponible sur cet affichage : la vue 3D ne peut pas être dessinée.")),
                this);
            FMessage->setWordWrap(true);
            FMessage->setAlignment(Qt::AlignCenter);
            FMessage->setStyleSheet("color: white; background: black");
            layout()->addWidget(FMessage);
            FMessage->show();
        }
    }
    Render();
}

void TGraph3D::CalculGrille(ICourbe3D* aC3D) {
    ++FGeneration;
    fnbx = fnby = 0;
    TempX.clear();
    TempY.clear();
    TempZ.clear();
    TempYCouleur.clear();
    int32_t nx = 0, ny = 0;
    if (aC3D) {
        OleCheck(aC3D->Get_NbX(&nx));
        OleCheck(aC3D->Get_NbY(&ny));
    }
    if (!aC3D || nx <= 0 || ny <= 0) return;
    struct TModeLecture {
        ICourbe3D* c;
        ~TModeLecture() { c->Set_ReadMode3D(WB_FALSE); }
    } mode{aC3D};
    OleCheck(aC3D->Set_ReadMode3D(WB_TRUE));
    OleCheck(aC3D->CalculerEchelles());
    std::vector<float> x(static_cast<size_t>(nx)), y(static_cast<size_t>(ny));
    std::vector<std::vector<float>> z(static_cast<size_t>(nx), std::vector<float>(static_cast<size_t>(ny)));
    for (int32_t i = 0; i < nx; ++i) {
        double v = 0;
        OleCheck(aC3D->Get_ValeurX(i, &v));
        x[static_cast<size_t>(i)] = static_cast<float>(v);
    }
    for (int32_t j = 0; j < ny; ++j) {
        double v = 0;
        OleCheck(aC3D->Get_ValeurY(j, &v));
        y[static_cast<size_t>(j)] = static_cast<float>(v);
    }
    for (int32_t i = 0; i < nx; ++i)
        for (int32_t j = 0; j < ny; ++j) {
            double v = 0;
            OleCheck(aC3D->Get_ValeurZ(i, j, &v));
            z[static_cast<size_t>(i)][static_cast<size_t>(j)] = static_cast<float>(v);
        }
    OleCheck(aC3D->Set_ReadMode3D(WB_FALSE));
    std::vector<TCouleur> couleurs(static_cast<size_t>(ny));
    for (int32_t j = 0; j < ny; ++j) {
        double v = 0;
        OleCheck(aC3D->Get_ValeurY(j, &v));
        couleurs[static_cast<size_t>(j)] = LongueurOndeVersCouleur(v);
    }
    TempX = std::move(x);
    TempY = std::move(y);
    TempZ = std::move(z);
    TempYCouleur = std::move(couleurs);
    fnbx = nx;
    fnby = ny;
}

void TGraph3D::Render() {
    if (FActive && FVue) FVue->update();
}

void TGraph3D::RenduImmediat() {
    if (FActive && FVue) FVue->DessineMaintenant();
}

double TGraph3D::Distance() const {
    double r = 0, phi = 0, theta = 0;
    CartesienVersSpherique(PVX0 - PVX1, PVY0 - PVY1, PVZ0 - PVZ1, r, phi, theta);
    return r;
}

double TGraph3D::Azimut() const {
    double r = 0, phi = 0, theta = 0;
    CartesienVersSpherique(PVX0 - PVX1, PVY0 - PVY1, PVZ0 - PVZ1, r, phi, theta);
    return phi;
}

double TGraph3D::Polaire() const {
    double r = 0, phi = 0, theta = 0;
    CartesienVersSpherique(PVX0 - PVX1, PVY0 - PVY1, PVZ0 - PVZ1, r, phi, theta);
    return theta;
}

namespace {
void PlaceOeil(TGraph3D& g, double r, double phi, double theta) {
    double x = 0, y = 0, z = 0;
    SpheriqueVersCartesien(r, phi, theta, x, y, z);
    g.PVX0 = static_cast<float>(x + g.PVX1);
    g.PVY0 = static_cast<float>(y + g.PVY1);
    g.PVZ0 = static_cast<float>(z + g.PVZ1);
}
} // namespace

void TGraph3D::Rotate(float dx, float dy) {
    double r = 0, phi = 0, theta = 0;
    CartesienVersSpherique(PVX0 - PVX1, PVY0 - PVY1, PVZ0 - PVZ1, r, phi, theta);
    phi += dx;
    theta = std::clamp(theta + dy, 0.1, 3.1);
    PlaceOeil(*this, r, phi, theta);
}

void TGraph3D::ZoomIn() {
    double r = 0, phi = 0, theta = 0;
    CartesienVersSpherique(PVX0 - PVX1, PVY0 - PVY1, PVZ0 - PVZ1, r, phi, theta);
    // Never closer than 1: the eye would reach the box.
    if (r > 1) PlaceOeil(*this, std::max(1.0, r - 1), phi, theta);
    Render();
}

void TGraph3D::ZoomOut() {
    double r = 0, phi = 0, theta = 0;
    CartesienVersSpherique(PVX0 - PVX1, PVY0 - PVY1, PVZ0 - PVZ1, r, phi, theta);
    PlaceOeil(*this, r + 1, phi, theta);
    Render();
}

QMatrix4x4 TGraph3D::Projection() const {
    QMatrix4x4 m;
    m.perspective(45.0f, static_cast<float>(std::max(1, width())) / static_cast<float>(std::max(1, height())),
                  0.1f, 500.0f);
    return m;
}

QMatrix4x4 TGraph3D::Camera() const {
    QMatrix4x4 m;
    m.lookAt(QVector3D(PVX0, PVY0, PVZ0), QVector3D(PVX1, PVY1, PVZ1), QVector3D(PVX2, PVY2, PVZ2));
    return m;
}

float TGraph3D::MurX(double phi) {
    return (phi >= 0 && phi <= std::numbers::pi) ? -0.6f : 0.6f;
}

float TGraph3D::MurY(double phi) {
    return (phi > std::numbers::pi / 2 || phi < -std::numbers::pi / 2) ? 0.6f : -0.6f;
}

std::array<int, 6> TGraph3D::TrianglesCellule(float z00, float z10, float z01, float z11) {
    // The first highest in the order (i, j), (i+1, j), (i, j+1), (i+1, j+1).
    const float z[4] = {z00, z10, z01, z11};
    int haut = 0;
    for (int k = 1; k < 4; ++k)
        if (z[k] > z[haut]) haut = k;
    if (haut == 1 || haut == 2) return {0, 1, 2, 1, 2, 3};
    return {0, 1, 3, 0, 2, 3};
}

TSommet3D TGraph3D::Sommet(int i, int j) const {
    const float z = TempZ[static_cast<size_t>(i)][static_cast<size_t>(j)];
    return ::Sommet(TempX[static_cast<size_t>(i)], TempY[static_cast<size_t>(j)], z,
                    CouleurEchelle(static_cast<int>(CouleurRepresentation), Color_Degrade1, Color_Degrade2,
                                   z + 0.5, TypeCouleurRepresentation));
}

std::vector<TSommet3D> TGraph3D::SommetsSurface() const {
    std::vector<TSommet3D> v;
    if (fnbx < 2 || fnby < 2) return v;
    v.reserve(static_cast<size_t>(fnbx - 1) * static_cast<size_t>(fnby - 1) * (WireFrame ? 12 : 6));
    for (int i = 0; i < fnbx - 1; ++i)
        for (int j = 0; j < fnby - 1; ++j) {
            const TSommet3D c[4] = {Sommet(i, j), Sommet(i + 1, j), Sommet(i, j + 1), Sommet(i + 1, j + 1)};
            const std::array<int, 6> t = TrianglesCellule(c[0].z, c[1].z, c[2].z, c[3].z);
            if (!WireFrame) {
                for (int k : t)
                    v.push_back(c[k]);
                continue;
            }
            for (int n = 0; n < 2; ++n)
                for (int a = 0; a < 3; ++a) {
                    v.push_back(c[t[static_cast<size_t>(3 * n + a)]]);
                    v.push_back(c[t[static_cast<size_t>(3 * n + (a + 1) % 3)]]);
                }
        }
    return v;
}

std::vector<TSommet3D> TGraph3D::SommetsLignes() const {
    std::vector<TSommet3D> v;
    const double phi = Azimut();
    if (Axis) {
        const float mx = MurX(phi), my = MurY(phi), b = 0.6f, sol = -0.6f;
        const TCouleur a1 = ColorAxis1, a2 = ColorAxis2;
        for (int k = 0; k <= 8; ++k) {
            const float p = -0.6f + 1.2f * static_cast<float>(k) / 8;
            // Floor.
            Ligne(v, -b, p, sol, b, p, sol, a1, a2);
            Ligne(v, p, -b, sol, p, b, sol, a1, a2);
            // Wall along x.
            Ligne(v, mx, -b, p, mx, b, p, a1, a2);
            Ligne(v, mx, p, -b, mx, p, b, a1, a2);
            // Wall along y.
            Ligne(v, -b, my, p, b, my, p, a1, a2);
            Ligne(v, p, my, -b, p, my, b, a1, a2);
        }
    }
    if (!std::isnan(VCoupeX) && !std::isnan(VCoupeY)) {
        const float cx = static_cast<float>(std::clamp(VCoupeX, 0.0, 1.0) - 0.5);
        const float cy = static_cast<float>(std::clamp(VCoupeY, 0.0, 1.0) - 0.5);
        const float d = 0.55f;
        const TCouleur vert = TTraceur_C3D::CouleurCoupeVerticale,
                       rose = TTraceur_C3D::CouleurCoupeHorizontale;
        const float coins[4][2] = {{-d, -d}, {d, -d}, {d, d}, {-d, d}};
        for (int k = 0; k < 4; ++k) {
            const auto& a = coins[k];
            const auto& b2 = coins[(k + 1) % 4];
            Ligne(v, cx, a[0], a[1], cx, b2[0], b2[1], vert, vert);
            Ligne(v, a[0], cy, a[1], b2[0], cy, b2[1], rose, rose);
        }
    }
    return v;
}

std::vector<TSommet3D> TGraph3D::SommetsBande() const {
    std::vector<TSommet3D> v;
    if (!Axis || !Wavelength || fnby < 2) return v;
    const bool devant = Azimut() >= 0 && Azimut() <= std::numbers::pi;
    const float x1 = devant ? 0.6f : -0.6f, x2 = devant ? 0.7f : -0.7f, z = -0.6f;
    for (int j = 0; j + 1 < fnby; ++j) {
        const float y1 = TempY[static_cast<size_t>(j)], y2 = TempY[static_cast<size_t>(j + 1)];
        const TCouleur c1 = TempYCouleur[static_cast<size_t>(j)],
                       c2 = TempYCouleur[static_cast<size_t>(j + 1)];
        for (const TSommet3D& s : {::Sommet(x1, y1, z, c1), ::Sommet(x2, y1, z, c1), ::Sommet(x2, y2, z, c2),
                                   ::Sommet(x1, y1, z, c1), ::Sommet(x2, y2, z, c2), ::Sommet(x1, y2, z, c2)})
            v.push_back(s);
    }
    return v;
}

QImage TGraph3D::Image() {
    if (!FVue) return {};
    return FVue->grabFramebuffer();
}

bool TGraph3D::SaveBitmap(const QString& filename) {
    const QImage i = Image();
    if (i.isNull()) return false;
    return i.copy(0, 0, std::max(1, i.width() - 5), std::max(1, i.height() - 5)).save(filename, "BMP");
}

int TGraph3D::NombreChargementsSurface() const {
    return FVue ? FVue->ChargementsSurface : 0;
}

int TGraph3D::NombreChargementsLignes() const {
    return FVue ? FVue->ChargementsLignes : 0;
}

void TGraph3D::mousePressEvent(QMouseEvent* e) {
    IsMouseDown = true;
    MouseDownX = static_cast<int>(e->position().x());
    MouseDownY = static_cast<int>(e->position().y());
    PVXOld = PVX0;
    PVYOld = PVY0;
    PVZOld = PVZ0;
}

void TGraph3D::mouseMoveEvent(QMouseEvent* e) {
    if (!IsMouseDown) return;
    PVX0 = PVXOld;
    PVY0 = PVYOld;
    PVZ0 = PVZOld;
    const float w = static_cast<float>(std::max(1, width())), h = static_cast<float>(std::max(1, height()));
    Rotate(2 * (static_cast<float>(e->position().x()) - static_cast<float>(MouseDownX)) / w, 0);
    Rotate(0, 2 * (static_cast<float>(MouseDownY) - static_cast<float>(e->position().y())) / h);
    Render();
}

void TGraph3D::mouseReleaseEvent(QMouseEvent*) {
    IsMouseDown = false;
}

void TGraph3D::mouseDoubleClickEvent(QMouseEvent*) {
    if (OnDoubleClic) OnDoubleClic();
}

void TGraph3D::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Render();
}
