#pragma once
#include "ZelvanTable.h" // complete, so the members' table type is known to the meta-object system
#include "AnalysisFrame.h"

#include <QObject>
#include <QVariant>

// The Butler-Volmer equation fitted to a range of a polarisation curve (Levenberg-Marquardt on Icorr,
// Ecorr and the two Tafel coefficients). The fitted values stay in the properties and serve as the
// starting point of a later Fit with UseSeed.
class ZelvanTafelFit : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double BetaA READ BetaA WRITE setBetaA)
    Q_PROPERTY(double BetaC READ BetaC WRITE setBetaC)
    Q_PROPERTY(double Icorr READ Icorr WRITE setIcorr)
    Q_PROPERTY(double Ecorr READ Ecorr WRITE setEcorr)
    Q_PROPERTY(double ChiSq READ ChiSq)

public:
    static constexpr const char* ClassName = "ZelvanTafelFit";
    explicit ZelvanTafelFit(QObject* parent = nullptr) : QObject(parent) {}

    // UseSeed: any true or non-zero value starts from the properties. IterMax: not negative (0: the starting
    // estimate). WMethod 2: unweighted; 3: weights 1/|I|; otherwise 1/I².
    Q_INVOKABLE ZelvanTable* Fit(const QVariant& Vdata, const QVariant& Idata, const QString& vUnits,
                                 const QString& IUnits, int LowerLimit, int UpperLimit, int IterMax,
                                 const QVariant& UseSeed, int WMethod);

    // The rows of a polarisation curve a Tafel fit takes about Ecorr (TafelRegion: rows far off their neighbours
    // left out and, with a window, each branch's Tafel region), in one pass. Rows: the indices into Vdata and
    // Idata to consider, in order (every index when not given). Settings: Ecorr (required), Inner, Outer (not
    // given or +Infinity: no window, every row kept but the lone ones), SlopeSpan, Bend, LoneDecades; any other name,
    // or a value outside its range (Ecorr finite, 0 <= Inner <= Outer, SlopeSpan and LoneDecades finite and above
    // 0, 0 < Bend <= 1), fails the call naming the setting. Rows whose potential or current is not a finite number
    // lie on neither branch and are left out, window or not. The answer:
    // { Rows (the indices kept), LeftOut, Transient (of LeftOut, the rows of runs off a branch's course and back),
    // AnodicEnd, CathodicEnd (V from Ecorr; NaN without a window), AnodicRises, CathodicRises,
    // AnodicLargest, CathodicLargest (the largest |I| kept on each branch, 0 where none is),
    // AnodicReach, CathodicReach (V from Ecorr each side of the window spans: its end, or the farthest row kept
    // where the scan ends short of Outer; NaN without a window or a row kept on that side) }.
    Q_INVOKABLE QVariantMap Region(const QVariant& Vdata, const QVariant& Idata, const QVariant& Rows,
                                   const QVariantMap& Settings) const;

    double BetaA() const;
    void setBetaA(double value);
    double BetaC() const;
    void setBetaC(double value);
    double Icorr() const { return m_icorr; }
    void setIcorr(double value) { m_icorr = value; }
    double Ecorr() const { return m_ecorr; }
    void setEcorr(double value) { m_ecorr = value; }
    double ChiSq() const { return m_chiSquare; }

private:
    double m_icorr = 0;
    double m_ecorr = 0;
    double m_bc = 2302.585;
    double m_ba = 2302.585;
    double m_chiSquare = 0;
};
