// The Levenberg-Marquardt and simplex fits: recovery of a Randles cell with CPE, agreement with
// scipy's least_squares, and the automation members with their checks and messages.
#include "CircuitFault.h"
#include "CircuitTestSupport.h"
#include "ClassRegistry.h"
#include "LevenbergMarquardt.h"
#include "ReferenceFixture.h"
#include "SimplexSearch.h"
#include "ZelvanEisFit.h"
#include "ZelvanSimplexFit.h"
#include "ZelvanTable.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJSEngine>
#include <cmath>
#include <map>

using namespace CircuitTest;

namespace {

const std::array<double, 4> Truth{20.0, 250.0, 2e-5, 0.85};
const std::array<double, 4> Near{24.0, 300.0, 2.4e-5, 0.8};
const std::array<double, 4> Far{100.0, 1000.0, 1e-4, 0.6};

const ReferenceFixture& reference()
{
    static const ReferenceFixture ref = readReferenceFixture(CircuitTest::testDataPath("randles_cpe_reference.txt"));
    return ref;
}

std::unique_ptr<ZelvanModel> randlesModel(const std::array<double, 4>& start)
{
    auto m = std::make_unique<ZelvanModel>();
    EXPECT_TRUE(m->Load(writeModel(randlesCpeModel(start[0], start[1], start[2], start[3]))));
    return m;
}

void expectClose(const ZelvanModel& m, const std::vector<double>& expected, double tolerance)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(m.ParamValues[size_t(i)], expected[size_t(i)], tolerance * std::fabs(expected[size_t(i)]))
            << "parameter " << i;
}

struct Start
{
    const char* name;
    std::array<double, 4> values;
};
class FitStartTest : public ::testing::TestWithParam<Start>
{
};

TEST_P(FitStartTest, LevenbergMarquardtRecoversTheCell)
{
    auto m = randlesModel(GetParam().values);
    const auto data = randlesCpeSpectrum(Truth[0], Truth[1], Truth[2], Truth[3]);
    CircuitFit::levenbergMarquardt(*m, data, 200);
    expectClose(*m, {Truth.begin(), Truth.end()}, 1e-5);
}

TEST_P(FitStartTest, LevenbergMarquardtAgreesWithScipy)
{
    auto m = randlesModel(GetParam().values);
    const auto outcome = CircuitFit::levenbergMarquardt(*m, reference().data, 200);
    const std::string name = GetParam().name;
    expectClose(*m, reference().rows.at("optimum_" + name), 1e-6);
    EXPECT_NEAR(outcome.chiSquare, reference().rows.at("chisq_" + name)[0], 1e-7 * outcome.chiSquare);
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(m->ParamErrors[size_t(i)], 0.0);
}

TEST_P(FitStartTest, SimplexRecoversTheCell)
{
    auto m = randlesModel(GetParam().values);
    const auto data = randlesCpeSpectrum(Truth[0], Truth[1], Truth[2], Truth[3]);
    CircuitFit::SimplexSearch search;
    // A restart from the first result, as a script would do for a far start.
    search.run(*m, data, {false, 20000, 1e-15});
    search.run(*m, data, {false, 20000, 1e-15});
    expectClose(*m, {Truth.begin(), Truth.end()}, 1e-4);
}

TEST_P(FitStartTest, SimplexAgreesWithScipy)
{
    auto m = randlesModel(GetParam().values);
    CircuitFit::SimplexSearch search;
    search.run(*m, reference().data, {false, 20000, 1e-15});
    const auto outcome = search.run(*m, reference().data, {false, 20000, 1e-15});
    expectClose(*m, reference().rows.at(std::string("optimum_") + GetParam().name), 1e-4);
    EXPECT_NEAR(outcome.chiSquare, reference().rows.at(std::string("chisq_") + GetParam().name)[0],
                1e-6 * outcome.chiSquare);
}

INSTANTIATE_TEST_SUITE_P(Randles, FitStartTest, ::testing::Values(Start{"near", Near}, Start{"far", Far}),
                         [](const auto& info) { return std::string(info.param.name); });

// The arguments of a fit as a script passes them.
struct FitArgs
{
    QVariantList freq, re, im, mod, zsig, use, values, locks, llTest, ulTest, llValue, ulValue;

    explicit FitArgs(const CircuitFit::Spectrum& s, const std::array<double, 4>& start)
    {
        for (int k = 0; k < s.count(); ++k) {
            freq << s.frequency[size_t(k)];
            re << s.real[size_t(k)];
            im << s.imag[size_t(k)];
            mod << s.modulus[size_t(k)];
            zsig << 1.0;
            use << true;
        }
        for (double v : start) {
            values << v;
            locks << false;
            llTest << 1;
            ulTest << 0;
            llValue << 0.0;
            ulValue << 0.0;
        }
    }
};

QVariantMap lmFit(ZelvanEisFit& fit, const FitArgs& a, int iterations = 100, int weighting = 0)
{
    return fit.Fit(a.freq, a.re, a.im, a.mod, a.zsig, a.use, a.values, a.locks, a.llTest, a.ulTest, a.llValue,
                   a.ulValue, iterations, weighting);
}

QVariantMap simplexFit(ZelvanSimplexFit& fit, const FitArgs& a, int iterations = 5000, bool continueFlag = false)
{
    return fit.Fit(a.freq, a.re, a.im, a.mod, a.zsig, a.use, a.values, a.locks, a.llTest, a.ulTest, a.llValue,
                   a.ulValue, continueFlag, iterations, 1e-12, 0);
}

template <typename F>
QString failure(F&& call)
{
    try {
        call();
    } catch (const AutomationError& e) {
        return e.description();
    }
    return QStringLiteral("(no failure)");
}

const std::string CapacitorModel = "ParamList 1\n C 1e-5 1 0 0 0 F F\nCheqList 1\n Ccap 0 0 0 0 0\n";

TEST(ZelvanEisFit, CreatedByProgIdAndRefusesWithoutModel)
{
    std::unique_ptr<QObject> object(ClassRegistry::instance().create("ZelvanAnalysisUtilities.ZelvanEisFit.1"));
    auto* fit = qobject_cast<ZelvanEisFit*>(object.get());
    ASSERT_NE(fit, nullptr);
    EXPECT_NE(qobject_cast<ZelvanSimplexFit*>(ClassRegistry::instance().create("ZelvanAnalysisUtilities.ZelvanSimplexFit")),
              nullptr);
    EXPECT_EQ(fit->ChiSq(), 0.0);
    EXPECT_EQ(failure([&] { fit->ParamValues(); }), "CZelvanEisFit:ParamValues - Model not loaded.");
    EXPECT_EQ(failure([&] { fit->LoadModel(writeModel("ParamList 1\n")); }),
              "CZelvanEisFit:LoadModel - Could not load model.");
    const FitArgs args(randlesCpeSpectrum(20, 250, 2e-5, 0.85), Near);
    EXPECT_EQ(failure([&] { lmFit(*fit, args); }), "CZelvanEisFit:Fit - No Model loaded.");
}

TEST(ZelvanEisFit, RefusesModelWithoutDerivatives)
{
    useStagedPlugins();
    ZelvanEisFit fit;
    std::string utl = "ParamList 10\n";
    for (int i = 0; i < 10; ++i)
        utl += " p" + std::to_string(i) + " 1 0 0 0 0\n";
    utl += "CheqList 1\n UTL 0 1 2 3 4 5 6 7 8 9\n";
    try {
        fit.LoadModel(writeModel(utl));
        FAIL();
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.description(), "CZelvanEisFit:LoadModel - Model LM incompatible.");
        EXPECT_EQ(e.number(), qint32(0x80004001));
        EXPECT_EQ(e.source(), "ZelvanAnalysisUtilities.ZelvanEisFit.1");
    }
    EXPECT_EQ(failure([&] { fit.ParamLabels(); }), "CZelvanEisFit:ParamLabels - Model not loaded.");
}

TEST(ZelvanEisFit, FitsThroughItsMembers)
{
    ZelvanEisFit fit;
    fit.LoadModel(writeModel(randlesCpeModel(Near[0], Near[1], Near[2], Near[3])));
    EXPECT_EQ(fit.ParamLabels(), (QStringList{"Rs", "Rct", "Yo", "a"}));
    EXPECT_EQ(fit.ParamUnits()[3], " ");
    EXPECT_EQ(fit.ParamULTests(), (QList<int>{0, 0, 0, 1}));
    const FitArgs args(randlesCpeSpectrum(Truth[0], Truth[1], Truth[2], Truth[3]), Near);
    const QVariantMap result = lmFit(fit, args);
    const QVariantList values = result.value("ParamValue").toList();
    ASSERT_EQ(values.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(fit.ParamValues()[i], Truth[size_t(i)], 1e-5 * Truth[size_t(i)]);
        EXPECT_EQ(values[i].toDouble(), double(float(fit.ParamValues()[i]))); // single precision
    }
    EXPECT_EQ(fit.ParamLLTests(), (QList<int>{1, 1, 1, 1})); // the limits the fit was given
    EXPECT_EQ(fit.ParamULTests(), (QList<int>{0, 0, 0, 0}));
    EXPECT_LT(fit.ChiSq(), 1e-8);
}

TEST(ZelvanEisFit, ChecksTheSizeOfEveryArray)
{
    ZelvanEisFit fit;
    fit.LoadModel(writeModel(randlesCpeModel(Near[0], Near[1], Near[2], Near[3])));
    const FitArgs good(randlesCpeSpectrum(20, 250, 2e-5, 0.85), Near);
    struct Case
    {
        QVariantList FitArgs::*array;
        const char* message;
    };
    const Case cases[] = {
        {&FitArgs::re, "CZelvanEisFit:Fit - Incorrect 'Real' array size."},
        {&FitArgs::im, "CZelvanEisFit:Fit - Incorrect 'Imaginary' array size."},
        {&FitArgs::mod, "CZelvanEisFit:Fit - Incorrect 'Modulus' array size."},
        {&FitArgs::use, "CZelvanEisFit:Fit - Incorrect 'UsePtFlag' array size."},
        {&FitArgs::llTest, "CZelvanEisFit:Fit - Incorrect 'ParamLLTest' array size."},
        {&FitArgs::ulTest, "CZelvanEisFit:Fit - Incorrect 'ParamULTest' array size."},
        {&FitArgs::ulValue, "CZelvanEisFit:Fit - Incorrect 'ParamULValue' array size."},
        {&FitArgs::llValue, "CZelvanEisFit:Fit - Incorrect 'ParamLLValue' array size."},
        {&FitArgs::zsig, "CZelvanEisFit:Fit - Incorrect 'Zsig' array size."},
        {&FitArgs::values, "CZelvanEisFit:Fit - Incorrect 'ParamValue' array size."},
        {&FitArgs::locks, "CZelvanEisFit:Fit - Incorrect 'ParamLockFlag' array size."},
    };
    for (const Case& c : cases) {
        FitArgs bad = good;
        (bad.*c.array).removeLast();
        EXPECT_EQ(failure([&] { lmFit(fit, bad); }), c.message);
    }
    FitArgs text = good;
    text.values[1] = QStringLiteral("abc");
    EXPECT_EQ(failure([&] { lmFit(fit, text); }), "CZelvanEisFit:Fit - Unable to access 'ParamValue' safearray.");
    EXPECT_EQ(failure([&] {
                  fit.Fit(42, good.re, good.im, good.mod, good.zsig, good.use, good.values, good.locks, good.llTest,
                          good.ulTest, good.llValue, good.ulValue, 10, 0);
              }),
              "CZelvanEisFit:Fit - Unable to access number of arguments (Frequency).");
}

TEST(ZelvanEisFit, StartingPointOutsideLimitsOrNotFinite)
{
    ZelvanEisFit fit;
    fit.LoadModel(writeModel(randlesCpeModel(Near[0], Near[1], Near[2], Near[3])));
    FitArgs args(randlesCpeSpectrum(20, 250, 2e-5, 0.85), Near);
    args.values[0] = -1.0;
    EXPECT_EQ(failure([&] { lmFit(fit, args); }), "CZelvanEisFit:Fit - Invalid starting point.");
    args.values[0] = std::nan("");
    EXPECT_EQ(failure([&] { lmFit(fit, args); }), "CZelvanEisFit:Fit - Invalid starting point.");
    args.values[0] = 0.0; // on the limit: accepted
    EXPECT_EQ(failure([&] { lmFit(fit, args); }), "(no failure)");
}

// The result says when the iteration limit, not the stop rule, ended the fit.
TEST(ZelvanEisFit, SaysWhenItsIterationLimitEndedTheFit)
{
    ZelvanEisFit fit;
    fit.LoadModel(writeModel(randlesCpeModel(Far[0], Far[1], Far[2], Far[3])));
    const FitArgs args(randlesCpeSpectrum(Truth[0], Truth[1], Truth[2], Truth[3]), Far);
    const QVariantMap cut = lmFit(fit, args, 2);
    EXPECT_EQ(cut.value("Iterations").toInt(), 2);
    EXPECT_EQ(cut.value("Message").toString(), "CZelvanEisFit:Fit - Iteration limit reached.");
    const QVariantMap done = lmFit(fit, args, 200);
    EXPECT_LT(done.value("Iterations").toInt(), 200);
    EXPECT_FALSE(done.contains("Message"));
}

TEST(ZelvanEisFit, ParameterWithoutInfluenceIsSingular)
{
    ZelvanEisFit fit;
    // R2 is named by no element.
    fit.LoadModel(writeModel("ParamList 2\n R1 5 1 0 0 0\n R2 5 1 0 0 0\nCheqList 1\n Cres 0 0 0 0 0\n"));
    FitArgs args(randlesCpeSpectrum(20, 250, 2e-5, 0.85), {5, 5, 0, 0});
    for (QVariantList* l : {&args.values, &args.locks, &args.llTest, &args.ulTest, &args.llValue, &args.ulValue})
        l->resize(2);
    EXPECT_EQ(failure([&] { lmFit(fit, args); }), "CZelvanEisFit:Fit - Singular matrix.");
}

TEST(ZelvanEisFit, CurveOfACapacitorHasPhaseMinus90)
{
    ZelvanEisFit fit;
    fit.LoadModel(writeModel(CapacitorModel));
    std::unique_ptr<QObject> object(fit.CalcBestCurve(QVariantList{1.0, 10.0, 100.0}, QVariantList{1e-5}, "ohm"));
    auto* table = qobject_cast<ZelvanTable*>(object.get());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Tag(), "Fit");
    EXPECT_EQ(table->ColumnPrompts(), (QStringList{"Freq", "ZFitReal", "ZFitImag", "-ZFitImag", "ZFitMod", "ZFitPhz"}));
    EXPECT_EQ(table->ColumnUnits()[5], QString::fromUtf8("°"));
    ASSERT_EQ(table->Rows(), 3);
    EXPECT_FLOAT_EQ(table->Row(1)[5], -90.0f);
    EXPECT_FLOAT_EQ(table->Row(1)[4], float(1.0 / (2 * M_PI * 10.0 * 1e-5)));
    EXPECT_EQ(failure([&] { fit.CalcBestCurve(QVariantList{1.0}, QVariantList{1.0, 2.0}, "ohm"); }),
              "CZelvanEisFit:CalcBestCurve - Incorrect 'ParamValue' array size.");
    EXPECT_EQ(failure([&] { fit.CalcBestCurve(QVariantList{0.0}, QVariantList{1e-5}, "ohm"); }),
              "CZelvanEisFit:CalcBestCurve - Math Error.");
}

TEST(ZelvanEisFit, ParamSetLastsWritesTheModelFile)
{
    ZelvanEisFit fit;
    const QString path = writeModel(CapacitorModel, QStringLiteral("lasts-fit.mdl"));
    fit.LoadModel(path);
    EXPECT_EQ(failure([&] { fit.ParamSetLasts(QVariantList{1.0, 2.0}); }),
              "CZelvanEisFit:ParamSetLasts - Incorrect array size.");
    fit.ParamSetLasts(QVariantList{2.5e-5});
    fit.LoadModel(path);
    EXPECT_EQ(fit.ParamLasts(), QList<double>{2.5e-5});
    QFile::remove(path);
    EXPECT_EQ(failure([&] { fit.ParamSetLasts(QVariantList{1.0}); }),
              "CZelvanEisFit:ParamSetLasts - Unable to write Last Values. Make sure that the model file is not "
              "read only.");
}

TEST(ZelvanSimplexFit, MessagesOfItsChecks)
{
    ZelvanSimplexFit fit;
    fit.LoadModel(writeModel(randlesCpeModel(Near[0], Near[1], Near[2], Near[3])));
    FitArgs args(randlesCpeSpectrum(20, 250, 2e-5, 0.85), Near);
    FitArgs locked = args;
    for (auto& l : locked.locks)
        l = true;
    EXPECT_EQ(failure([&] { simplexFit(fit, locked); }), "CZelvanSimplexFit:Fit - No Parameters to fit.");
    FitArgs below = args;
    below.values[1] = -3.0;
    EXPECT_EQ(failure([&] { simplexFit(fit, below); }), "CZelvanSimplexFit:Fit - Math error.");
    FitArgs shortZsig = args;
    shortZsig.zsig.removeLast();
    EXPECT_EQ(failure([&] { simplexFit(fit, shortZsig); }), "CZelvanSimplexFit:Fit - Incorrect 'psaZsig' array size.");
    FitArgs shortLimits = args;
    shortLimits.llTest.removeLast();
    EXPECT_EQ(failure([&] { simplexFit(fit, shortLimits); }),
              "CZelvanSimplexFit:Fit - Incorrect 'psaParamLLTests' array size.");
}

TEST(ZelvanSimplexFit, OneIterationStopsAfterTheFirstRanking)
{
    ZelvanSimplexFit fit;
    fit.LoadModel(writeModel(randlesCpeModel(Near[0], Near[1], Near[2], Near[3])));
    const FitArgs args(randlesCpeSpectrum(20, 250, 2e-5, 0.85), Near);
    const QVariantMap result = simplexFit(fit, args, 1);
    EXPECT_EQ(result.value("ActIterations").toInt(), 1);
    EXPECT_EQ(fit.ActIterations(), 1);
    EXPECT_EQ(result.value("Message").toString(), "CZelvanSimplex::SimplexFit - Too may iterations");
}

TEST(ZelvanSimplexFit, StartOnItsOnlyLimitStillMoves)
{
    // Every parameter starts on its lower limit 0 except a: the first moved vertices must differ.
    ZelvanSimplexFit fit;
    fit.LoadModel(writeModel(randlesCpeModel(Near[0], Near[1], Near[2], Near[3])));
    FitArgs args(randlesCpeSpectrum(20, 250, 2e-5, 0.85), Near);
    args.llValue[0] = Near[0]; // Rs sits on its lower limit
    const QVariantMap result = simplexFit(fit, args, 20000);
    EXPECT_GT(fit.ParamValues()[0], Near[0]); // it moved away from the start
    EXPECT_TRUE(std::isfinite(fit.ParamErrors()[0]));
}

TEST(ZelvanSimplexFit, ContinuesFromItsSavedSimplexAndFitsModelsWithoutDerivatives)
{
    useStagedPlugins();
    // Rs + Voight (plug-in, with derivatives) fitted once, then continued.
    const std::string text = "ParamList 3\n Rs 10 1 0 0 0\n Rv 50 1 0 0 0\n Tau 1e-3 1 0 0 0\n"
                             "CheqList 3\n Cres 0 0 0 0 0\n Voight 1 2 0 0 0\n Cser 0 1 0 0 0\n";
    ZelvanSimplexFit fit;
    fit.LoadModel(writeModel(text));
    CircuitFit::Spectrum s;
    for (int k = 0; k < 30; ++k) {
        const double f = std::pow(10.0, -1 + 5.0 * k / 29);
        const cplx z = 12.0 + 80.0 / (1.0 + cplx(0, 2 * M_PI * double(float(f)) * 2e-3));
        s.frequency.push_back(float(f));
        s.real.push_back(float(z.real()));
        s.imag.push_back(float(z.imag()));
        s.modulus.push_back(float(std::abs(z)));
    }
    FitArgs args(s, {10, 50, 1e-3, 0});
    for (QVariantList* l : {&args.values, &args.locks, &args.llTest, &args.ulTest, &args.llValue, &args.ulValue})
        l->resize(3);
    simplexFit(fit, args, 300);
    simplexFit(fit, args, 20000, true);
    EXPECT_NEAR(fit.ParamValues()[0], 12.0, 1e-3);
    EXPECT_NEAR(fit.ParamValues()[1], 80.0, 1e-2);
    EXPECT_NEAR(fit.ParamValues()[2], 2e-3, 1e-6);

    // The same circuit through the transmission-line plug-in's UTL is not LM-compatible: the errors come
    // from derivatives estimated from the simplex and are finite.
    std::string utl = "ParamList 10\n L 1 1 0 0 0\n r1 20 1 0 0 0\n r2 60 1 0 0 0\n r3 300 1 0 0 0\n"
                      " Yo3 1e-4 1 0 0 0\n a3 0.8 1 0 1 1\n YoB 0 0 0 0 0\n RB 1e-9 1 0 0 0\n aB 0.9 1 0 1 1\n"
                      " RA 0 1 0 0 0\nCheqList 1\n UTL 0 1 2 3 4 5 6 7 8 9\n";
    ZelvanSimplexFit utlFit;
    utlFit.LoadModel(writeModel(utl));
    FitArgs utlArgs(s, {0, 0, 0, 0});
    utlArgs.values = {1.0, 20.0, 60.0, 300.0, 1e-4, 0.8, 0.0, 1e-9, 0.9, 0.0};
    utlArgs.locks = {false, false, false, false, false, false, true, true, true, true};
    utlArgs.llTest = {1, 1, 1, 1, 1, 1, 0, 1, 1, 1};
    utlArgs.ulTest = {0, 0, 0, 0, 0, 1, 0, 0, 1, 0};
    utlArgs.llValue = QVariantList(10, 0.0);
    utlArgs.ulValue = {0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 1.0, 0.0};
    simplexFit(utlFit, utlArgs, 2000);
    for (double e : utlFit.ParamErrors())
        EXPECT_TRUE(std::isfinite(e));
}

TEST(CircuitFits, CallableFromScripts)
{
    QJSEngine engine;
    auto* fit = new ZelvanEisFit;
    engine.globalObject().setProperty("fit", engine.newQObject(fit));
    engine.globalObject().setProperty("model", QString(writeModel(CapacitorModel, "script.mdl")));
    const QJSValue result = engine.evaluate(
        "fit.LoadModel(model);"
        "var f = [1, 10, 100], re = [0, 0, 0], im = [], mod = [];"
        "for (var i = 0; i < 3; ++i) { im.push(-1 / (2 * Math.PI * f[i] * 2e-5)); mod.push(-im[i]); }"
        "var r = fit.Fit(f, re, im, mod, [1, 1, 1], [true, true, true], [1e-5], [false], [1], [0], [0], [0], 50, 1);"
        "fit.ParamLabels()[0] + ' ' + r.ParamValue[0].toPrecision(4) + ' ' + fit.ChiSq");
    ASSERT_FALSE(result.isError()) << result.toString().toStdString();
    EXPECT_TRUE(result.toString().startsWith("C 2.000e-5 ")) << result.toString().toStdString();
}

} // namespace
