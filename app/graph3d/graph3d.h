// Panel showing a 3-D curve as a coloured surface in perspective inside a wire box whose back walls
// carry a grid, with a band of spectral colours along a wavelength axis and frames at the cuts. The
// mouse turns the eye about the centre. Drawn by OpenGL (a small shader program and vertex buffers
// made again only when the surface, its colours or the box's sides change); where no OpenGL context
// can be had, the panel says so in a text.
#pragma once

#include "app/graph3d/traceur_c3d.h"

#include <QImage>
#include <QMatrix4x4>
#include <QWidget>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

class QLabel;
class TVueOpenGL3D;

// Spherical coordinates of the camera: phi = atan2(x, y) (the sign of x gives +-pi/2 when y is 0),
// theta from the z axis; the outputs stay as they were for the origin.
void CartesienVersSpherique(double x, double y, double z, double& r, double& phi, double& theta);
void SpheriqueVersCartesien(double r, double phi, double theta, double& x, double& y, double& z);

struct TSommet3D {
    float x, y, z;
    float r, g, b;
};

class TGraph3D : public QWidget {
    Q_OBJECT
public:
    explicit TGraph3D(QWidget* parent = nullptr);
    ~TGraph3D() override;

    bool Active() const { return FActive; }
    // True: the OpenGL view is made (or the text shown when OpenGL is missing) and rendered.
    void SetActive(bool v);
    // A context could be made on this display (asked once per program).
    static bool OpenGLDisponible();

    bool Axis = true;
    bool Wavelength = false;
    int AxisLength = 5;
    bool WireFrame = false;
    TCouleur ColorAxis1 = RGBCouleur(0, 128, 255);
    TCouleur ColorAxis2 = RGBCouleur(255, 255, 255);
    TCouleur ColorBackground = RGBCouleur(0, 0, 0);
    TCouleur Color_Degrade1 = RGBCouleur(0, 0, 0);
    TCouleur Color_Degrade2 = RGBCouleur(255, 255, 255);
    TCouleurRepresentation CouleurRepresentation = CR_Spectre;
    TNomVariationCouleurRepresentation TypeCouleurRepresentation = NV_BlancBleuNoir;
    // Cut positions along X and Y, 0..1; NaN for none.
    double VCoupeX = std::numeric_limits<double>::quiet_NaN();
    double VCoupeY = std::numeric_limits<double>::quiet_NaN();

    // Eye, point looked at, up direction.
    float PVX0 = 2, PVY0 = -2, PVZ0 = 1;
    float PVX1 = 0, PVY1 = 0, PVZ1 = 0;
    float PVX2 = 0, PVY2 = 0, PVZ2 = 1;

    // Loads the surface (none for nil or a curve without values).
    void CalculGrille(ICourbe3D* aC3D);
    // Asks for a frame.
    void Render();
    // Draws a frame now and waits for it (nothing without the view).
    void RenduImmediat();
    void Rotate(float dx, float dy);
    void ZoomIn();
    void ZoomOut();
    void Clear() { Render(); }
    // The frame as drawn, trimmed by 5 pixels right and bottom; false without OpenGL.
    bool SaveBitmap(const QString& filename);
    // The frame as drawn (null without OpenGL).
    QImage Image();

    int NbX() const { return fnbx; }
    int NbY() const { return fnby; }
    const std::vector<float>& TempXs() const { return TempX; }
    const std::vector<float>& TempYs() const { return TempY; }
    const std::vector<std::vector<float>>& TempZs() const { return TempZ; }
    double Distance() const;
    double Azimut() const;
    double Polaire() const;

    // What a frame draws: the surface's triangles (lines with WireFrame), the box grid, band and cut
    // frames.
    std::vector<TSommet3D> SommetsSurface() const;
    std::vector<TSommet3D> SommetsLignes() const;
    std::vector<TSommet3D> SommetsBande() const;
    // The two triangles of a cell as corner numbers (0: (i, j), 1: (i+1, j), 2: (i, j+1), 3: (i+1, j+1)),
    // cut along the diagonal through the highest corner.
    static std::array<int, 6> TrianglesCellule(float z00, float z10, float z01, float z11);
    // Walls behind the box for the eye's azimuth: x of the wall along x, y of the wall along y.
    static float MurX(double phi);
    static float MurY(double phi);
    QMatrix4x4 Projection() const;
    QMatrix4x4 Camera() const;

    // The view (nullptr without OpenGL or before activation) and the text shown without OpenGL.
    TVueOpenGL3D* Vue() const { return FVue; }
    QLabel* Message() const { return FMessage; }
    // Vertex buffers filled so far (the surface's and the box's).
    int NombreChargementsSurface() const;
    int NombreChargementsLignes() const;

    // A double click on the view.
    std::function<void()> OnDoubleClic;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    friend class TVueOpenGL3D;
    TSommet3D Sommet(int i, int j) const;

    bool FActive = false;
    bool IsMouseDown = false;
    int MouseDownX = 0, MouseDownY = 0;
    float PVXOld = 0, PVYOld = 0, PVZOld = 0;
    std::vector<float> TempX, TempY;
    std::vector<std::vector<float>> TempZ;
    std::vector<TCouleur> TempYCouleur;
    int fnbx = 0, fnby = 0;
    // Counts the surfaces loaded, so that the view knows when to fill its buffer again.
    uint64_t FGeneration = 0;
    TVueOpenGL3D* FVue = nullptr;
    QLabel* FMessage = nullptr;
};
