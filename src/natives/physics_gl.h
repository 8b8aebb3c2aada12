// The OpenGL 1.x and GLU calls of the physics debug view, behind a seam that tests replace with a recorder.
#pragma once

class CPhysicsGL {
 public:
  // Primitive kinds of Begin (the OpenGL values).
  static constexpr unsigned kLines = 0x0001;
  static constexpr unsigned kQuads = 0x0007;

  virtual ~CPhysicsGL() = default;
  // Whether the view can be drawn now: the current window draws through OpenGL.
  virtual bool Ready();
  // Depth test and lighting off, lines for both faces (on); depth test, lighting and fill (off).
  virtual void Wire_mode(bool on);
  virtual void Push_matrix();
  virtual void Pop_matrix();
  // Multiplies the model-view matrix by a column-major matrix.
  virtual void Mult_matrix(const double matrix[16]);
  virtual void Translate(float x, float y, float z);
  virtual void Rotate(float degrees, float x, float y, float z);
  virtual void Scale(float x, float y, float z);
  virtual void Color(float red, float green, float blue);
  virtual void Begin(unsigned primitive);
  virtual void End();
  virtual void Normal(float x, float y, float z);
  virtual void Vertex(double x, double y, double z);
  // A GLU sphere and cylinder, each drawn with a new quadric of GLU's default settings.
  virtual void Sphere(double radius, int slices, int stacks);
  virtual void Cylinder(double radius, double height, int slices, int stacks);

  // The seam in use; the real one unless a test installed another.
  static CPhysicsGL& Current();
  // Installs gl (null: the real one); returns the previous one.
  static CPhysicsGL* Install(CPhysicsGL* gl);
};
