// Builders of NURBS surfaces and small geometric checks for the NURBS tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "modeller/nurbs_surface.h"

namespace nurbstest {

// n knots of a clamped vector of the order over [low, high] with uniform interior knots.
inline std::vector<double> Clamped_knots(int order, int count, double low = 0.0, double high = 1.0) {
  std::vector<double> knots;
  for (int i = 0; i < order; ++i) knots.push_back(low);
  for (int i = 1; i < count - order + 1; ++i) knots.push_back(low + (high - low) * i / (count - order + 1));
  for (int i = 0; i < order; ++i) knots.push_back(high);
  return knots;
}

// A surface whose arrays the test owns; the net is given as countV rows of countU points, U fastest.
class OwnedSurface {
 public:
  OwnedSurface(int orderU, int orderV, std::vector<double> knotsU, std::vector<double> knotsV,
               std::vector<Point4Struct> net)
      : knotsU_(std::move(knotsU)), knotsV_(std::move(knotsV)), net_(std::move(net)) {
    surface_.orderU = orderU;
    surface_.orderV = orderV;
    surface_.countU = int32_t(knotsU_.size()) - orderU;
    surface_.countV = int32_t(knotsV_.size()) - orderV;
    EXPECT_EQ(size_t(surface_.countU) * surface_.countV, net_.size());
    for (int32_t row = 0; row < surface_.countV; ++row) rows_.push_back(&net_[size_t(row) * surface_.countU]);
    surface_.knotsU = knotsU_.data();
    surface_.knotsV = knotsV_.data();
    surface_.controlPoints = rows_.data();
  }
  NurbSurface* get() { return &surface_; }
  const std::vector<double>& knotsU() const { return knotsU_; }
  const std::vector<double>& knotsV() const { return knotsV_; }
  // The net as x, y, z, w doubles, as the mesh entry takes it.
  std::vector<double> Flat_net() const {
    std::vector<double> flat;
    for (const Point4Struct& p : net_) flat.insert(flat.end(), {p.x, p.y, p.z, p.w});
    return flat;
  }

 private:
  std::vector<double> knotsU_, knotsV_;
  std::vector<Point4Struct> net_;
  std::vector<Point4Struct*> rows_;
  NurbSurface surface_ = {};
};

// A non-rational net over a grid: point (i, j) at (x0 + i·dx, y0 + j·dy, height(i, j)).
template <typename Height>
std::vector<Point4Struct> Grid_net(int countU, int countV, double dx, double dy, Height height, double x0 = 0.0,
                                   double y0 = 0.0) {
  std::vector<Point4Struct> net;
  for (int j = 0; j < countV; ++j)
    for (int i = 0; i < countU; ++i) net.push_back({x0 + i * dx, y0 + j * dy, height(i, j), 1.0});
  return net;
}

inline double Distance(const Point3Struct& a, const Point3Struct& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

}  // namespace nurbstest
