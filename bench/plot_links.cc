// Draws links per second against the number of links per run as a PNG.
//
//   plot_links TABLE PNG [TITLE]
//
// TABLE is tab-separated: a header line naming the first column (the number
// of links) and then one program per column, then one line per run size with
// the measured links per second. The x axis is logarithmic, the y axis
// starts at 0. Renders offscreen; needs no display.
#include <QColor>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Turns a tab-separated table of measured rates into a line chart saved as a PNG. ReadTable fills
// a Table, Draw scales both axes to the largest values found in it and paints onto an image, and
// main saves that image. The columns stay parallel: rates[s][i] belongs to programs[s] and
// sizes[i], and Draw indexes them on that assumption. Draw also needs at least one size, which
// ReadTable guarantees when it returns true.
struct Table {
  QStringList programs;
  std::vector<double> sizes;
  std::vector<std::vector<double>> rates;  // [program][size]
};

bool ReadTable(const QString& path, Table* table) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  const QList<QByteArray> lines = file.readAll().split('\n');
  if (lines.isEmpty()) return false;
  const QList<QByteArray> header = lines.front().trimmed().split('\t');
  // Column 0 heads the link counts, so program i of the header becomes index i - 1 in programs and
  // rates.
  for (qsizetype i = 1; i < header.size(); ++i) table->programs << QString::fromUtf8(header[i]);
  table->rates.assign(static_cast<std::size_t>(table->programs.size()), {});
  for (qsizetype l = 1; l < lines.size(); ++l) {
    const QList<QByteArray> cells = lines[l].trimmed().split('\t');
    // Skipping rows of another width keeps all series as long as sizes. It also drops the empty
    // piece that split leaves after a final newline.
    if (cells.size() != header.size()) continue;
    table->sizes.push_back(cells[0].toDouble());
    for (qsizetype i = 1; i < cells.size(); ++i)
      table->rates[static_cast<std::size_t>(i - 1)].push_back(cells[i].toDouble());
  }
  return !table->sizes.empty() && !table->programs.isEmpty();
}

// A round step for about five grid lines up to top.
double GridStep(double top) {
  // For top = 1100, raw is 220 and power 100; 1 and 2 are too small, so 2.5 gives a step of 250.
  const double raw = top / 5;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double m : {1.0, 2.0, 2.5, 5.0})
    if (raw <= m * power) return m * power;
  // Reached when raw lies above 5 * power: top = 3000 gives raw 600 and a step of 1000.
  return 10 * power;
}

void Draw(const Table& table, const QString& title, QImage* image) {
  const QColor kColours[] = {QColor(0x1f, 0x5f, 0xbf), QColor(0xd0, 0x60, 0x10),
                             QColor(0x30, 0x90, 0x30), QColor(0x80, 0x30, 0x90)};
  // The margins hold the labels and titles. On a 900 x 540 image the plot runs from (90, 60) to
  // (860, 470).
  const QRectF plot(90, 60, image->width() - 130, image->height() - 130);
  QPainter p(image);
  p.setRenderHint(QPainter::Antialiasing);
  // A new QImage has uninitialised pixels, so the background must be painted first.
  p.fillRect(image->rect(), Qt::white);
  QFont font = p.font();
  font.setPixelSize(14);
  p.setFont(font);

  double top = 0;
  for (const auto& series : table.rates)
    for (const double r : series) top = std::max(top, r);
  // The floor of 1 keeps GridStep away from the logarithm of zero when all rates are 0; the factor
  // 1.1 leaves headroom above the highest point.
  const double step = GridStep(std::max(top, 1.0) * 1.1);
  // Rounded up to a whole step so the top edge is a grid line: a highest rate of 1000 gives step
  // 250 and y_max 1250.
  const double y_max = std::ceil(std::max(top, 1.0) * 1.1 / step) * step;
  const double x_min = std::log10(*std::min_element(table.sizes.begin(), table.sizes.end()));
  const double x_max = std::log10(*std::max_element(table.sizes.begin(), table.sizes.end()));
  const auto x_at = [&](double n) {
    // With a single distinct size the span would be 0; using 1 puts its points on the left edge
    // instead of dividing by zero.
    const double span = x_max > x_min ? x_max - x_min : 1;
    return plot.left() + (std::log10(n) - x_min) / span * plot.width();
  };
  // Painter y grows downwards, so rates are subtracted from the bottom edge.
  const auto y_at = [&](double r) { return plot.bottom() - r / y_max * plot.height(); };

  // Grid and axes.
  p.setPen(QPen(QColor(0xdd, 0xdd, 0xdd), 1));
  // The extra half step keeps the top line despite rounding errors in the repeated addition.
  for (double y = 0; y <= y_max + step / 2; y += step)
    p.drawLine(QPointF(plot.left(), y_at(y)), QPointF(plot.right(), y_at(y)));
  for (const double n : table.sizes)
    p.drawLine(QPointF(x_at(n), plot.top()), QPointF(x_at(n), plot.bottom()));
  p.setPen(QPen(Qt::black, 1));
  p.drawRect(plot);
  const QFontMetrics metrics(font);
  for (double y = 0; y <= y_max + step / 2; y += step) {
    const QString label = QString::number(y, 'f', 0);
    p.drawText(QPointF(plot.left() - 8 - metrics.horizontalAdvance(label), y_at(y) + 5), label);
  }
  for (const double n : table.sizes) {
    const QString label = QString::number(n, 'f', 0);
    p.drawText(QPointF(x_at(n) - metrics.horizontalAdvance(label) / 2.0, plot.bottom() + 20),
               label);
  }
  const QString x_title = QStringLiteral("links per run");
  p.drawText(
      QPointF(plot.center().x() - metrics.horizontalAdvance(x_title) / 2.0, plot.bottom() + 45),
      x_title);
  // Save and restore confine the rotation to the y title.
  p.save();
  p.translate(22, plot.center().y());
  p.rotate(-90);
  const QString y_title = QStringLiteral("links per second");
  p.drawText(QPointF(-metrics.horizontalAdvance(y_title) / 2.0, 0), y_title);
  p.restore();
  QFont bold = font;
  bold.setBold(true);
  bold.setPixelSize(16);
  p.setFont(bold);
  p.drawText(QRectF(0, 15, image->width(), 30), Qt::AlignHCenter, title);
  p.setFont(font);

  // One line with dots per program, and the legend.
  for (std::size_t s = 0; s < table.rates.size(); ++s) {
    // Colours repeat from the fifth program on.
    const QColor colour = kColours[s % std::size(kColours)];
    QPainterPath line;
    for (std::size_t i = 0; i < table.sizes.size(); ++i) {
      const QPointF at(x_at(table.sizes[i]), y_at(table.rates[s][i]));
      if (i == 0)
        line.moveTo(at);
      else
        line.lineTo(at);
    }
    p.setPen(QPen(colour, 2.5));
    // The previous program's dots leave a brush set, and drawPath would fill the area under the
    // line with it.
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);
    p.setBrush(colour);
    for (std::size_t i = 0; i < table.sizes.size(); ++i)
      p.drawEllipse(QPointF(x_at(table.sizes[i]), y_at(table.rates[s][i])), 4, 4);
    // Legend rows are 22 pixels apart, starting inside the plot's top left corner.
    const QPointF key(plot.left() + 16, plot.top() + 22 + 22 * static_cast<double>(s));
    p.drawLine(key, key + QPointF(28, 0));
    p.setPen(Qt::black);
    p.drawText(key + QPointF(36, 5), table.programs[static_cast<qsizetype>(s)]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fputs("usage: plot_links TABLE PNG [TITLE]\n", stderr);
    return 2;
  }
  // Drawing text needs a GUI application, but never a screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The platform plugin is chosen during construction, so the variable has to be set before this;
  // a value the user has set is kept.
  QGuiApplication app(argc, argv);
  Table table;
  if (!ReadTable(QString::fromLocal8Bit(argv[1]), &table)) {
    std::fprintf(stderr, "plot_links: cannot read %s\n", argv[1]);
    return 1;
  }
  const QString title = argc == 4 ? QString::fromLocal8Bit(argv[3])
                                  : QStringLiteral("Links per second, small pages on loopback");
  QImage image(900, 540, QImage::Format_RGB32);
  Draw(table, title, &image);
  // The explicit format makes the output a PNG whatever the file's extension.
  if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "plot_links: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
