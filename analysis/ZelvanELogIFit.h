#pragma once
#include "ZelvanTable.h" // complete, so the members' table type is known to the meta-object system
#include "AnalysisFrame.h"

#include <QObject>
#include <QVariant>

// Straight line of ln|I| against E − Ecorr on one branch of a polarisation curve: the Tafel slope Beta and
// the corrosion current Icorr, and the fitted current at every potential.
class ZelvanELogIFit : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double Beta READ Beta)
    Q_PROPERTY(double Icorr READ Icorr)

public:
    static constexpr const char* ClassName = "ZelvanELogIFit";
    explicit ZelvanELogIFit(QObject* parent = nullptr) : QObject(parent) {}

    // Positive: any true or non-zero value selects the anodic branch.
    Q_INVOKABLE ZelvanTable* Fit(const QVariant& Vdata, const QVariant& Idata, const QString& vUnits,
                                 const QString& IUnits, int LowerLimit, int UpperLimit, double Ecorr,
                                 const QVariant& Positive);

    double Beta() const { return m_beta; }
    double Icorr() const { return m_icorr; }

private:
    double m_beta = 0;
    double m_icorr = 0;
};
