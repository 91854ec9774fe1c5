#include "ZelvanModel.h"

#include "ComplexMath.h"
#include "ComponentRegistry.h"

#include <QFile>

const ZelvanModel::Pair ZelvanModel::s_zero{};
const std::array<ZelvanModel::Pair, ZelvanModel::MaxParams> ZelvanModel::s_zeroDZ{};

bool ZelvanModel::Load(const QString& path)
{
    ModelPath = path;
    Loaded = Read(path) ? 1 : 0;
    if (Loaded)
        ResetWork();
    return Loaded != 0;
}

bool ZelvanModel::Read(const QString& path)
{
    ComponentRegistry::ScanPlugins();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot open the model file");
        m_elementCount = m_combinerCount = 0;
        return false;
    }
    const QByteArray text = file.readAll();
    return ReadText(std::string_view(text.constData(), size_t(text.size())));
}

bool ZelvanModel::ReadText(std::string_view text)
{
    m_elementCount = m_combinerCount = m_entryCount = 0;
    m_rootZ = &s_zero;
    m_rootDZ = &s_zeroDZ;
    m_lmCompatible = true;
    std::string error;
    const auto content = ModelFile::parse(text, &error);
    if (!content) {
        m_error = QString::fromStdString(error);
        return false;
    }
    return bind(*content);
}

// Binds the entries to evaluators and combiners, with every index checked against its table.
bool ZelvanModel::bind(const ModelFile::Content& content)
{
    auto refuse = [this](const QString& reason) {
        m_error = reason;
        m_elementCount = m_combinerCount = 0;
        return false;
    };
    const int n = int(content.params.size());
    const int m = int(content.entries.size());
    for (const auto& entry : content.entries) {
        if (ComponentRegistry::NamePrefixMatch(entry.name, "Cser")
            || ComponentRegistry::NamePrefixMatch(entry.name, "Cpar")) {
            ModelCombiner& c = ModelCombiners[size_t(m_combinerCount++)];
            c.parallel = entry.name[1] == 'p';
            c.Operand = entry.operands;
            continue;
        }
        const ComponentRecord* record = ComponentRegistry::FindComponent(entry.name);
        if (!record)
            return refuse(QStringLiteral("unknown circuit element \"%1\"").arg(QString::fromStdString(entry.name)));
        ModelElement& e = ModelElements[size_t(m_elementCount++)];
        e.Evaluator = record->Function;
        e.ParamCount = int(record->ParamCount);
        e.ParamIndex = entry.operands;
        for (int k = 0; k < e.ParamCount; ++k)
            if (e.ParamIndex[size_t(k)] < 0 || e.ParamIndex[size_t(k)] >= n)
                return refuse(QStringLiteral("element \"%1\" names parameter %2 of %3")
                                  .arg(QString::fromStdString(entry.name))
                                  .arg(e.ParamIndex[size_t(k)])
                                  .arg(n));
        if ((record->LMCompatible & 0xff) == 0)
            m_lmCompatible = false;
    }
    if (m_elementCount < 1 || m_combinerCount != m_elementCount - 1 || m_elementCount + m_combinerCount != m)
        return refuse(QStringLiteral("the connection list is not one network of its elements"));
    // Combiners are numbered after all elements; each operand must be evaluated before its combiner.
    for (int i = 0; i < m_combinerCount; ++i)
        for (int k = 0; k < 2; ++k) {
            const int v = ModelCombiners[size_t(i)].Operand[size_t(k)];
            if (v < 0 || v >= m_elementCount + i)
                return refuse(QStringLiteral("combination %1 names entry %2, which is not before it")
                                  .arg(m_elementCount + i)
                                  .arg(v));
        }

    ParamCount = n;
    for (int i = 0; i < n; ++i) {
        const auto& src = content.params[size_t(i)];
        Params[size_t(i)] = ModelParam{src.name, src.initial, src.llTest, src.llValue, src.ulTest,
                                       src.ulValue, src.units, src.unitsNormalized, src.last};
        ParamLocks[size_t(i)] = 0;
        ParamValues[size_t(i)] = src.initial;
        ParamErrors[size_t(i)] = 0.0;
    }
    m_entryCount = m;
    wire();
    m_error.clear();
    return true;
}

void ZelvanModel::wire()
{
    for (int i = 0; i < m_elementCount; ++i) {
        ModelElement& e = ModelElements[size_t(i)];
        e.dZRefs.fill(nullptr);
        e.paramRefs.fill(nullptr);
        for (int k = 0; k < e.ParamCount; ++k) {
            e.dZRefs[size_t(k)] = e.dZ[size_t(e.ParamIndex[size_t(k)])].data();
            e.paramRefs[size_t(k)] = &ParamValues[size_t(e.ParamIndex[size_t(k)])];
        }
    }
    for (int i = 0; i < m_combinerCount; ++i) {
        ModelCombiner& c = ModelCombiners[size_t(i)];
        for (int k = 0; k < 2; ++k) {
            const int v = c.Operand[size_t(k)];
            if (v < m_elementCount) {
                c.operandZ[k] = &ModelElements[size_t(v)].Z;
                c.operandDZ[k] = &ModelElements[size_t(v)].dZ;
            } else {
                c.operandZ[k] = &ModelCombiners[size_t(v - m_elementCount)].Z;
                c.operandDZ[k] = &ModelCombiners[size_t(v - m_elementCount)].dZ;
            }
        }
    }
    if (m_elementCount == 1) {
        m_rootZ = &ModelElements[0].Z;
        m_rootDZ = &ModelElements[0].dZ;
    } else {
        m_rootZ = &ModelCombiners[size_t(m_combinerCount - 1)].Z;
        m_rootDZ = &ModelCombiners[size_t(m_combinerCount - 1)].dZ;
    }
}

void ZelvanModel::ResetWork()
{
    for (auto& e : ModelElements) {
        e.Z = {};
        e.dZ = {};
    }
    for (auto& c : ModelCombiners) {
        c.Z = {};
        c.dZ = {};
    }
}

VEX_INLINE void ZelvanModel::evaluateBody()
{
    const int32_t derivs = m_derivatives ? 1 : 0;
    for (int i = 0; i < m_elementCount; ++i) {
        ModelElement& e = ModelElements[size_t(i)];
        e.Evaluator(derivs, Frequency, e.paramRefs.data(), e.Z.data(), e.dZRefs.data());
    }
    const int n = ParamCount;
    for (int i = 0; i < m_combinerCount; ++i) {
        ModelCombiner& c = ModelCombiners[size_t(i)];
        const double* z1 = c.operandZ[0]->data();
        const double* z2 = c.operandZ[1]->data();
        const auto& d1 = *c.operandDZ[0];
        const auto& d2 = *c.operandDZ[1];
        if (!c.parallel) {
            ComplexAdd(z1, z2, c.Z.data());
            if (derivs)
                for (int p = 0; p < n; ++p)
                    ComplexAdd(d1[size_t(p)].data(), d2[size_t(p)].data(), c.dZ[size_t(p)].data());
            continue;
        }
        double s[2], prod[2], q1[2], q2[2], a[2], b[2];
        ComplexAdd(z1, z2, s);
        ComplexMul(z1, z2, prod);
        if (derivs) {
            ComplexDiv(z2, s, q2);
            ComplexDiv(z1, s, q1);
            ComplexMul(q2, q2, a);
            ComplexMul(q1, q1, b);
            for (int p = 0; p < n; ++p) {
                double t1[2], t2[2];
                ComplexMul(d1[size_t(p)].data(), a, t1);
                ComplexMul(d2[size_t(p)].data(), b, t2);
                ComplexAdd(t1, t2, c.dZ[size_t(p)].data());
            }
        }
        ComplexDiv(prod, s, c.Z.data());
    }
}

VEX_TARGET void ZelvanModel::evaluateVex() { evaluateBody(); }
void ZelvanModel::evaluateBaseline() { evaluateBody(); }

void ZelvanModel::Evaluate()
{
    if (VexDispatch::enabled())
        evaluateVex();
    else
        evaluateBaseline();
}

bool ZelvanModel::WriteLastValues()
{
    std::vector<std::pair<std::string, double>> values;
    for (int i = 0; i < ParamCount; ++i)
        values.emplace_back(Params[size_t(i)].Name, Params[size_t(i)].Last);
    return ModelFile::writeLastValues(ModelPath, values);
}
