// Program text of a generated scene. The applet binds the picture settings, the colour, the material and the
// model transformation to engine globals, declares one native shape code per native it calls, one shape code
// per group and the picture; the main statements set the picture up and draw it once. Each member of a body
// is placed by assigning the model transformation just before its call.
#include "scene_text.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace picture_diff {

namespace {

// The node families of the program text, in the order of the counts after "bgn".
enum family_type : int { decls, codes, types, stmts, instructs, exprs, bounds, bounds_lists, indices, index_lists,
                         subranges, families };

// The engine globals' native numbers: model kinds below 25, render kinds from 25 on.
constexpr int kTransGlobal = 0, kEyeGlobal = 25, kLookatGlobal = 26, kCoordSystemGlobal = 30;
constexpr int kFieldOfViewGlobal = 31, kWidthGlobal = 33, kHeightGlobal = 34, kColorGlobal = 47;
constexpr int kMaterialGlobal = 48, kRenderModeGlobal = 50, kShadingGlobal = 51, kShadowsGlobal = 55;
constexpr int kReflectionsGlobal = 56, kRefractionsGlobal = 57, kFacetsGlobal = 58, kAmbientGlobal = 61;
constexpr int kBackgroundGlobal = 62;

// The applet's value of a right-handed coordinate system.
constexpr int kRightHanded = 2;

// The fields of a material object: its colour terms, the specular exponent and the override flag.
constexpr int kMaterialDataSize = 26;
constexpr int kDiffuseField = 2, kSpecularField = 5, kExponentField = 8, kAmbientField = 9, kEmissiveField = 12;
constexpr int kReflectionField = 15, kRefractionField = 18, kMaterialColorField = 21, kTextureField = 24;
constexpr int kOverrideField = 25;

// A native the scene calls: its row in the native table and its parameters (V vector, S scalar, B boolean,
// I integer, A array), in order.
struct native_type {
  int row;
  const char* params;
};

// The shape natives, by shape kind.
const native_type kShapeNatives[] = {
    {46, "VSSSSS"},  {47, "VVSSS"},    {48, "VVSSSS"},           {49, "VVSSS"}, {50, "VVSSSS"},
    {51, "VVSSSS"},  {58, "VVSSSSSS"}, {54, "VVSSSS"},           {53, "VVSSS"}, {52, "VV"},
    {55, "VVV"},     {60, "VVVVVV"},   {56, "VVV"},              {59, "VVVV"},  {57, "AA"},
    {61, "AAA"},     {62, "AAAAABBB"}, {63, "AAAS"},             {66, "AASBB"}, {193, "IIAAAAIBISBBBBBI"},
    {249, "IIABBBVV"},
};
static_assert(std::size(kShapeNatives) == shape_kinds, "one native per shape kind");

// The light natives, by light kind, and the clipping plane's.
const native_type kLightNatives[] = {{68, "VSVB"}, {69, "SVB"}, {70, "VSSVB"}};
static_assert(std::size(kLightNatives) == light_kinds, "one native per light kind");
const native_type kClipNative = {67, "VV"};

// The entries a parameter takes in a frame.
int Entries(char param) { return param == 'V' ? 3 : 1; }

std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", std::fabs(value) < 5e-7 ? 0.0 : value);
  std::string s = text;
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s;
}

// The program text being written: tokens separated by one blank, each statement on a line of its own, and the
// count of nodes of each family.
class program_writer_type {
 public:
  void Node(family_type family, const char* mnemonic) {
    Token(mnemonic);
    counts_[family]++;
  }
  void Token(const std::string& token) {
    if (!text_.empty() && text_.back() != '\n') text_ += ' ';
    text_ += token;
  }
  void Nil() { Token("nil"); }
  void Nils(int n) {
    for (int i = 0; i < n; i++) Nil();
  }
  void Line() {
    if (!text_.empty() && text_.back() != '\n') text_ += '\n';
  }
  int Count(family_type family) const { return counts_[family]; }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  int counts_[families] = {};
};

// Global variables: each takes the next entries of the global frame.
class globals_type {
 public:
  int Take(int entries) {
    int index = next_;
    next_ += entries;
    return index;
  }
  int Size() const { return next_ - 1; }

 private:
  int next_ = 1;
};

// The stack indices of the engine globals the applet binds.
struct bound_globals_type {
  int width, height, render_mode, shading, facets, background, ambient, eye, lookat, coord_system, field_of_view;
  int color, shadows, reflections, refractions, material, trans;
};

// The code numbers the bodies call: the natives by row, the groups in the order they are written.
struct code_numbers_type {
  std::map<int, int> natives;                   // native row to its code number
  std::map<const node_type*, int> groups;        // group node to its code number
  int picture = 0;
};

class scene_writer_type {
 public:
  scene_writer_type(const scene_type& scene, int facets) : scene_(scene), facets_(facets) {}

  std::string Text() {
    Number_codes();
    Write_material_class();
    Write_bound_globals();
    Write_native_codes();
    for (const node_type* group : group_order_) Write_code(group, "obj");
    Write_code(&scene_.root, "pic");
    w_.Line();
    w_.Nil();
    Write_main();
    w_.Line();
    w_.Nil();
    w_.Line();
    w_.Token("end");
    w_.Line();
    std::string head = "Orvantium 0.99\nbgn";
    for (int f = 0; f < families; f++) head += " " + std::to_string(w_.Count(family_type(f)));
    return head + " " + std::to_string(globals_.Size()) + "\nnil\n" + w_.Text();
  }

 private:
  // Finds every native the scene calls and every group, and numbers the codes in the order they are written:
  // a call reads its shape's trailing shader statement only when the code it names has been read, so each
  // code comes before its callers.
  void Number_codes() {
    Visit(scene_.root);
    int number = 0;
    for (auto& entry : codes_.natives) entry.second = ++number;
    for (const node_type* group : group_order_) codes_.groups[group] = ++number;
    codes_.picture = ++number;
  }

  void Visit(const node_type& group) {
    for (const node_type& member : group.members) {
      switch (member.kind) {
        case shape_node:
          codes_.natives[kShapeNatives[member.shape.kind].row] = 0;
          break;
        case light_node:
          codes_.natives[kLightNatives[member.light.kind].row] = 0;
          break;
        case clip_node:
          codes_.natives[kClipNative.row] = 0;
          break;
        case group_node:
          Visit(member);
          group_order_.push_back(&member);
          break;
      }
    }
  }

  // The material class: its data and the texture reference field (expression 1 is its base).
  void Write_material_class() {
    w_.Node(decls, "tyd");
    w_.Node(types, "cls");
    w_.Token("0 " + std::to_string(kMaterialDataSize) + " 0");
    w_.Nils(3);
    w_.Node(exprs, "sbs");
    w_.Token("trf 1");
    w_.Node(decls, "std");
    w_.Token("0 0");
    w_.Node(exprs, "fdr");
    w_.Token("erf 1");
    w_.Node(exprs, "fid");
    w_.Token(std::to_string(kTextureField));
    w_.Nils(8);
    w_.Line();
  }

  // A declaration of a global: its mnemonic, native number (or none) and stack index.
  int Global(const char* mnemonic, int native, int entries) {
    int index = globals_.Take(entries);
    w_.Node(decls, mnemonic);
    w_.Token(native < 0 ? "0 0" : "0 1 " + std::to_string(native));
    Expr_word("gid", index);
    w_.Nil();
    if (std::string(mnemonic) == "std") w_.Nil();
    w_.Line();
    return index;
  }

  void Write_bound_globals() {
    g_.width = Global("ind", kWidthGlobal, 1);
    g_.height = Global("ind", kHeightGlobal, 1);
    g_.render_mode = Global("ind", kRenderModeGlobal, 1);
    g_.shading = Global("ind", kShadingGlobal, 1);
    g_.facets = Global("ind", kFacetsGlobal, 1);
    g_.background = Global("vcd", kBackgroundGlobal, 3);
    g_.ambient = Global("vcd", kAmbientGlobal, 3);
    g_.eye = Global("vcd", kEyeGlobal, 3);
    g_.lookat = Global("vcd", kLookatGlobal, 3);
    g_.coord_system = Global("ind", kCoordSystemGlobal, 1);
    g_.field_of_view = Global("scd", kFieldOfViewGlobal, 1);
    g_.color = Global("vcd", kColorGlobal, 3);
    g_.shadows = Global("bld", kShadowsGlobal, 1);
    g_.reflections = Global("bld", kReflectionsGlobal, 1);
    g_.refractions = Global("bld", kRefractionsGlobal, 1);
    g_.material = Global("std", kMaterialGlobal, 1);
    g_.trans = Global("ind", kTransGlobal, 1);
    for (int axis = 0; axis < 4; axis++) Global("vcd", -1, 3);
  }

  void Expr_word(const char* mnemonic, int value) {
    w_.Node(exprs, mnemonic);
    w_.Token(std::to_string(value));
  }

  void Write_native_codes() {
    for (const auto& [row, number] : codes_.natives) Write_native_code(Native_of_row(row));
  }

  static native_type Native_of_row(int row) {
    for (const native_type& n : kShapeNatives)
      if (n.row == row) return n;
    for (const native_type& n : kLightNatives)
      if (n.row == row) return n;
    return kClipNative;
  }

  // A native shape code: its parameters are the frame's first entries.
  void Write_native_code(const native_type& native) {
    int frame = 0;
    for (const char* p = native.params; *p; p++) frame += Entries(*p);
    w_.Node(decls, "cdd");
    w_.Token("1 1 " + std::to_string(native.row));
    Expr_word("gid", globals_.Take(2));
    w_.Nil();
    w_.Node(codes, "obj");
    w_.Token("3 0 0 " + std::to_string(frame) + " " + std::to_string(frame) + " 0");
    w_.Nils(2);
    int local = 1;
    for (const char* p = native.params; *p; p++) {
      static const std::map<char, const char*> kDecl = {{'V', "vcd"}, {'S', "scd"}, {'B', "bld"}, {'I', "ind"},
                                                        {'A', "ard"}};
      w_.Node(decls, kDecl.at(*p));
      w_.Token("0 0");
      Expr_word("lid", local);
      w_.Nils(*p == 'A' ? 2 : 1);
      local += Entries(*p);
    }
    w_.Nils(4);
    w_.Line();
  }

  // A group's shape code or the picture: no parameters, a body that places the members.
  void Write_code(const node_type* group, const char* kind) {
    w_.Node(decls, "cdd");
    w_.Token("0 0");
    Expr_word("gid", globals_.Take(2));
    w_.Nil();
    w_.Node(codes, kind);
    w_.Token("0 0 0 0 0 0");
    w_.Nils(7);
    w_.Line();
    Write_appearance(group->appearance);
    for (const node_type& member : group->members) Write_member(member);
    w_.Nil();
    w_.Line();
  }

  void Write_member(const node_type& member) {
    Write_trans(member.trans);
    switch (member.kind) {
      case shape_node:
        Write_appearance(member.shape.appearance);
        Write_call(codes_.natives[kShapeNatives[member.shape.kind].row], member.shape.arguments, true);
        break;
      case light_node:
        Write_call(codes_.natives[kLightNatives[member.light.kind].row], Light_arguments(member.light), true);
        break;
      case clip_node:
        Write_call(codes_.natives[kClipNative.row], Clip_arguments(member.clip), true);
        break;
      case group_node:
        Write_call(codes_.groups[&member], {}, true);
        break;
    }
  }

  static std::vector<argument_type> Light_arguments(const light_type& light) {
    argument_type direction{argument_type::vector, {light.direction.x, light.direction.y, light.direction.z}, {}};
    argument_type brightness{argument_type::scalar, {light.brightness}, {}};
    argument_type color{argument_type::vector, {light.color[0], light.color[1], light.color[2]}, {}};
    argument_type shadows{argument_type::boolean, {light.shadows ? 1.0 : 0.0}, {}};
    switch (light.kind) {
      case distant_light:
        return {direction, brightness, color, shadows};
      case point_light:
        return {brightness, color, shadows};
      case spot_light:
        return {direction, brightness, {argument_type::scalar, {light.spot_angle}, {}}, color, shadows};
      case light_kinds:
        break;
    }
    return {};
  }

  static std::vector<argument_type> Clip_arguments(const clip_type& clip) {
    return {{argument_type::vector, {clip.origin.x, clip.origin.y, clip.origin.z}, {}},
            {argument_type::vector, {clip.normal.x, clip.normal.y, clip.normal.z}, {}}};
  }

  // "sms": the call of a shape code with its parameters assigned in order; a shape call ends with its
  // (absent) shader, a picture call does not.
  void Write_call(int code, const std::vector<argument_type>& arguments, bool shape) {
    w_.Node(stmts, "sms");
    w_.Token("crf " + std::to_string(code));
    w_.Nils(2);
    int local = 1;
    for (const argument_type& argument : arguments) {
      w_.Line();
      local += Write_argument(argument, local);
    }
    w_.Nils(shape ? 5 : 4);
    w_.Line();
  }

  // Assigns a parameter; returns the entries it takes.
  int Write_argument(const argument_type& a, int local) {
    static const char* const kAssign[] = {"vca", "sca", "bla", "ina", "apa", "apa", "apa", "apa"};
    w_.Node(stmts, kAssign[a.kind]);
    Expr_word("lid", local);
    Write_value(a);
    return a.kind == argument_type::vector ? 3 : 1;
  }

  void Write_value(const argument_type& a) {
    switch (a.kind) {
      case argument_type::vector:
        Vector_literal(a.numbers[0], a.numbers[1], a.numbers[2]);
        break;
      case argument_type::scalar:
        w_.Node(exprs, "fli");
        w_.Token(Number(a.numbers[0]));
        break;
      case argument_type::boolean:
        w_.Node(exprs, a.numbers[0] != 0 ? "tru" : "fls");
        break;
      case argument_type::integer:
        Expr_word("ili", int(a.numbers[0]));
        break;
      case argument_type::vector_array:
      case argument_type::scalar_array:
      case argument_type::integer_array:
        Write_array(a);
        break;
      case argument_type::nil_array:
        w_.Node(exprs, "nla");
        break;
    }
  }

  void Vector_literal(double x, double y, double z) {
    w_.Node(exprs, "vli");
    w_.Token(Number(x) + " " + Number(y) + " " + Number(z));
  }

  // An array literal: its bounds (each from 1), then its elements in storage order.
  void Write_array(const argument_type& a) {
    w_.Node(exprs, a.kind == argument_type::vector_array ? "vax" : a.kind == argument_type::scalar_array ? "fax" : "iax");
    w_.Node(bounds_lists, "abl");
    w_.Token(std::to_string(a.dims.size()));
    for (int extent : a.dims) {
      w_.Node(bounds, "sab");
      w_.Token("1 " + std::to_string(extent));
    }
    w_.Nil();
    if (a.kind == argument_type::vector_array) {
      for (size_t i = 0; i + 2 < a.numbers.size(); i += 3) Vector_literal(a.numbers[i], a.numbers[i + 1], a.numbers[i + 2]);
    } else {
      for (double value : a.numbers) {
        if (a.kind == argument_type::scalar_array) {
          w_.Node(exprs, "fli");
          w_.Token(Number(value));
        } else {
          Expr_word("ili", int(value));
        }
      }
    }
    w_.Nil();
  }

  void Assign_vector(int global, vector_type v) {
    w_.Node(stmts, "vca");
    Expr_word("gid", global);
    Vector_literal(v.x, v.y, v.z);
    w_.Line();
  }

  void Assign_color(int global, const double (&c)[3]) { Assign_vector(global, {float(c[0]), float(c[1]), float(c[2])}); }

  // The model transformation before a member: the axes and the origin.
  void Write_trans(const trans_type& t) {
    Assign_vector(g_.trans + 1, t.x_axis);
    Assign_vector(g_.trans + 4, t.y_axis);
    Assign_vector(g_.trans + 7, t.z_axis);
    Assign_vector(g_.trans + 10, t.origin);
  }

  void Write_appearance(const appearance_type& look) {
    if (look.has_color) Assign_color(g_.color, look.color);
    if (!look.has_material) return;
    w_.Node(stmts, "nss");
    Expr_word("gid", g_.material);
    w_.Node(exprs, "snw");
    w_.Token("trf 1");
    w_.Nil();
    w_.Line();
    const material_type& m = look.material;
    const std::pair<int, const double*> kTerms[] = {
        {kDiffuseField, m.diffuse},       {kSpecularField, m.specular},     {kAmbientField, m.ambient},
        {kEmissiveField, m.emissive},     {kReflectionField, m.reflection}, {kRefractionField, m.refraction},
        {kMaterialColorField, m.color}};
    for (const auto& [field, term] : kTerms) {
      Field_assignment("vca", field);
      Vector_literal(term[0], term[1], term[2]);
      w_.Line();
    }
    Field_assignment("sca", kExponentField);
    w_.Node(exprs, "fli");
    w_.Token(Number(m.specular_exponent));
    w_.Line();
    Field_assignment("bla", kOverrideField);
    w_.Node(exprs, "fls");
    w_.Line();
  }

  void Field_assignment(const char* mnemonic, int field) {
    w_.Node(stmts, mnemonic);
    w_.Node(exprs, "sdr");
    Expr_word("gid", g_.material);
    Expr_word("fid", field);
  }

  void Assign_integer(int global, int value) {
    w_.Node(stmts, "ina");
    Expr_word("gid", global);
    Expr_word("ili", value);
    w_.Line();
  }

  void Assign_boolean(int global, bool value) {
    w_.Node(stmts, "bla");
    Expr_word("gid", global);
    w_.Node(exprs, value ? "tru" : "fls");
    w_.Line();
  }

  void Write_main() {
    const picture_type& p = scene_.picture;
    Assign_integer(g_.width, p.width);
    Assign_integer(g_.height, p.height);
    Assign_integer(g_.render_mode, p.render_mode + 1);
    Assign_integer(g_.shading, p.shading + 1);
    Assign_integer(g_.facets, facets_);
    Assign_color(g_.background, p.background);
    Assign_color(g_.ambient, p.ambient);
    Assign_vector(g_.eye, p.eye);
    Assign_vector(g_.lookat, p.lookat);
    Assign_integer(g_.coord_system, p.right_handed ? kRightHanded : kRightHanded - 1);
    w_.Node(stmts, "sca");
    Expr_word("gid", g_.field_of_view);
    w_.Node(exprs, "fli");
    w_.Token(Number(p.field_of_view));
    w_.Line();
    Assign_vector(g_.color, {1, 1, 1});
    Assign_boolean(g_.shadows, p.shadows);
    Assign_boolean(g_.reflections, p.reflections);
    Assign_boolean(g_.refractions, p.refractions);
    w_.Node(stmts, "spa");
    Expr_word("gid", g_.material);
    w_.Node(exprs, "nls");
    w_.Line();
    Write_trans(unit_trans);
    Write_call(codes_.picture, {}, false);
  }

  const scene_type& scene_;
  int facets_;
  program_writer_type w_;
  globals_type globals_;
  bound_globals_type g_{};
  code_numbers_type codes_;
  std::vector<const node_type*> group_order_;
};

}  // namespace

std::string Scene_text(const scene_type& scene, int facets) { return scene_writer_type(scene, facets).Text(); }

}  // namespace picture_diff
