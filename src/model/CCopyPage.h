#pragma once

#include <QString>

#include <array>

class CDrawSurface;

enum HitCode
{
    HIT_NONE = 0,
    HIT_ORIGIN = 1,
    HIT_BOTTOM_RIGHT = 2,
    HIT_TOP_RIGHT = 3,
    HIT_TOP_LEFT = 4,
    HIT_BOTTOM_LEFT = 5,
    HIT_CENTER = 6,
    HIT_TOP_MIDDLE = 7,
    HIT_INSIDE = 12,
};

// One affine map of the IFS: x' = a x + b y + e, y' = c x + d y + f. On the canvas it shows as
// the image of the unit frame u in [-0.5, 0.5], v in [0, 1] with handle crosses and a mark on
// the map's fixed point.
class CCopyPage
{
public:
    using Coefficients = std::array<double, 6>; // a, b, c, d, e, f

    // A new page: the next page number and random coefficients (five draws of the generator).
    CCopyPage();
    // A page brought back as it was: its own number and coefficients, nothing drawn from the
    // generator and no new number taken.
    CCopyPage(int nId, const Coefficients& k);

    Coefficients GetCoefficients() const { return {m_a, m_b, m_c, m_d, m_e, m_f}; }
    void SetCoefficients(const Coefficients& k);

    // The page's chance of being drawn relative to the others' when the document chooses maps
    // by probability: finite and not negative; 0 is never drawn.
    static constexpr double kDefaultProbability = 1.0;
    double GetProbability() const { return m_fProbability; }
    void SetProbability(double p) { m_fProbability = p; }
    // What a page may hold: a reader gives a page the default for anything else.
    static bool IsProbability(double p);
    // Whether files write the pages' probabilities: the document chooses by them, or some page
    // holds another than the default. Otherwise the files are as they were before there were any.
    static bool CarriesProbabilities(const CCopyPage* head, bool usesProbabilities);

    // Draws the frame, the handle crosses and the fixed-point mark with a pen of its own.
    void Draw(CDrawSurface& surface) const;
    // Tests canvas pixel (x, y) against the handles, then the frame; sets m_nHitCode.
    bool HitTest(int x, int y);
    // Directions of the images of the unit x and y vectors, degrees in [0, 360).
    double GetXAngle() const;
    double GetYAngle() const;
    double GetXLength() const;
    double GetYLength() const;

    int m_nId;
    CCopyPage* m_pNext = nullptr;
    CCopyPage* m_pPrev = nullptr;
    int m_nHitCode = HIT_NONE;
    double m_e;
    double m_f;
    double m_a;
    double m_c;
    double m_b;
    double m_d;

private:
    double m_fProbability = kDefaultProbability;

    struct Vector
    {
        double h, k;
    };
    Vector ImageOfUnitX() const;
    Vector ImageOfUnitY() const;
    // Canvas pixel of the unit-frame point (u, v) at the current canvas zoom.
    void MapToCanvas(double u, double v, int& x, int& y) const;
};

extern int g_nPageCounter;
// The page drawn in the highlight colour; only ever compared with pages, never followed.
extern const CCopyPage* g_pHighlightPage;

// The degree/radian constant that every angle conversion of the program uses.
constexpr double kPi = 3.1415926;
constexpr double kTwoPi = 6.2831852;
