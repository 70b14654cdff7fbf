#include "viewer/common/coordinategauge.h"

#include <algorithm>

#include <QString>
#include <QStringDecoder>

namespace viewer {

std::string displayText(const std::string& storeText) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(QByteArrayView(storeText.data(), qsizetype(storeText.size())));
  if (utf8.hasError()) text = QString::fromLatin1(storeText.data(), qsizetype(storeText.size()));
  return text.toStdString();
}

void CCoordinateGauge::DrawDial() {
  DrawFace();
  SetTextColor(gaugecolours::white);
}

void CCoordinateGauge::Update(int list, int index) {
  if (!api_) return;
  RestoreBackground();
  std::string lon, lat;
  api_->FormatLongitude(list, index, lon, 0);
  api_->FormatLatitude(list, index, lat, 0);
  lon = displayText(lon);
  lat = displayText(lat);
  platform::Size latSize, lonSize;
  MeasureText(lat, latSize, 70);
  MeasureText(lon, lonSize, 70);
  const int h = rect_.height;
  const int latRise = latSize.height / 2 + h / 6, lonRise = latSize.height / 2 - h / 6;
  // Both texts' boxes: a longitude wider than the latitude (or a drawn text a little wider than
  // twice its half-size measure) would otherwise leave pixels that no update takes away.
  const int width = std::max(latSize.width, lonSize.width);
  GaugeBox box{centre_.x - width / 2, centre_.y - h / 3, width, 2 * (h / 3)};
  box = joinBoxes(box, TextBox(lat, latRise, 140));
  box = joinBoxes(box, TextBox(lon, lonRise, 140));
  saveBackground(box);
  DrawText(lon, lonRise, 140);
  DrawText(lat, latRise, 140);
}

}  // namespace viewer
