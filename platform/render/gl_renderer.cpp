// The OpenGL 3.3 core renderer (GLSL kept inside the ES 3.00 subset).
//
// Per camera: one uniform buffer for the frame (view-projection, ambient, fog, lights), opaque
// meshes sorted into batches of (program, mesh, texture, texture transform) drawn instanced from
// one streamed instance buffer (model matrix and colour per instance), blob shadows, then
// transparent meshes back to front (instanced one by one from the same buffer), then sprites,
// particles and trails as CPU-built quads from one streamed vertex buffer.
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <unordered_map>

#include "platform/base/log.h"
#include "platform/object/game_object.h"
#include "platform/object/scene.h"
#include "platform/render/camera.h"
#include "platform/render/components.h"
#include "platform/render/gl_shader.h"
#include "platform/render/effects.h"
#include "platform/render/gl_context.h"
#include "platform/render/render_internal.h"

namespace engine {

namespace {

// One interleaved vertex as Upload writes it to a mesh's vertex buffer. The attribute pointers
// there take stride and offsets from this struct, so a new field also needs its own pointer and
// shader input.
struct MeshVertex {
  float pos[3];
  float normal[3];
  float uv[2];
  float color[4];
};
// Per-instance data, 80 bytes of plain floats. DrawMeshes feeds the four matrix columns to
// attributes 4 to 7 and the colour to attribute 8.
struct Instance {
  float model[16];
  float color[4];
};
struct QuadVertex {
  float pos[3];
  float uv[2];
  float color[4];
};
// Copied byte for byte into the uniform buffer, so order and sizes must agree with the shaders'
// Frame block. Everything is a multiple of four floats, which is why std140-style alignment needs
// no padding; a lone float or vec3 added here would break that.
struct FrameBlock {
  float viewProj[16];
  float cameraPos[4];
  float ambientSky[4], ambientEquator[4], ambientGround[4];
  float fogColor[4];
  float fogParams[4];
  float lightCount[4];
  float lightPos[8][4];
  float lightColor[8][4];
};
// Must equal the array sizes of lightPos and lightColor in FrameBlock, since FillFrameBlock relies
// on it as the only bound when writing them.
constexpr int kMaxLights = 8;

void Put4(float* dst, const Vector4& v) { std::memcpy(dst, &v[0], sizeof(float) * 4); }

// One struct serves all four programs. A uniform that a program lacks keeps location -1, which
// glUniform calls silently ignore, and id 0 means the build failed.
struct Program {
  GLuint id = 0;
  GLint texST = -1, mainTex = -1, invViewProj = -1, top = -1, horizon = -1, bottom = -1, viewProj2 = -1;
};

// A draw of one mesh instance, before batching.
struct MeshDraw {
  // Mesh and material are borrowed pointers: they have to stay alive from Collect until DrawMeshes
  // has run for the same camera.
  const Mesh* mesh;
  const Material* material;
  GLuint texture;
  Matrix4 model;
  Color color;
  float distance;  // to the camera, for sorting transparent draws
};

// A range of quads_ sharing one texture and blend mode. Both first and count are in vertices, six
// per quad, and count is settled only when the next batch begins or BuildQuads ends.
struct QuadBatch {
  GLuint texture;
  bool additive;
  bool depthWrite;
  int first, count;
};

// Cameras are drawn one after another through DrawCamera, and each one refills the same vectors
// and streamed buffers. Nothing collected for one camera survives into the next; only GL objects,
// uploaded meshes, statistics and queued screenshots do.
class GlRenderer final : public Renderer {
 public:
  // Needs a current GL context. On false the object is only fit for destruction, and the
  // destructor copes with a half-finished setup because GL ignores deletion of name 0.
  bool Init() {
    // Comes before any GL resource is made, because Upload stamps and checks mesh buffers against
    // the generation this starts.
    gl_context::SetCurrent(true);
    es_ = !epoxy_is_desktop_gl();
    std::string frame;
    if (!Assets::ReadText("shaders/frame.glsl", frame)) return false;
    lit_ = Build("mesh.vert", "lit.frag", frame);
    unlit_ = Build("mesh.vert", "unlit.frag", frame);
    sky_ = Build("sky.vert", "sky.frag", "");
    quad_ = Build("quad.vert", "quad.frag", "");
    if (!lit_.id || !unlit_.id || !sky_.id || !quad_.id) return false;
    for (Program* p : {&lit_, &unlit_}) {
      const GLuint block = glGetUniformBlockIndex(p->id, "Frame");
      // Binding point 0 is where FillFrameBlock attaches the buffer. It is set from here because
      // GLSL 3.30 and ES 3.00 cannot declare the binding in the shader. A program whose block was
      // optimised away reports an invalid index and is skipped.
      if (block != GL_INVALID_INDEX) glUniformBlockBinding(p->id, block, 0);
    }
    glGenBuffers(1, &ubo_);
    glGenBuffers(1, &instanceVbo_);
    glGenBuffers(1, &quadVbo_);
    glGenVertexArrays(1, &quadVao_);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), (void*)offsetof(QuadVertex, pos));
    // Location 1 is left out on purpose: position, uv and colour keep the same numbers, 0, 2 and
    // 3, as in the mesh layout, where 1 is the normal.
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), (void*)offsetof(QuadVertex, uv));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), (void*)offsetof(QuadVertex, color));
    // The core profile refuses to draw without a vertex array bound, even when no attributes are
    // read, as in the sky draw.
    glGenVertexArrays(1, &emptyVao_);
    glBindVertexArray(0);
    MakeTextures();
    Log("renderer: OpenGL {} ({})", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
        reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    if (const GLenum e = glGetError(); e != GL_NO_ERROR) LogWarning("renderer: GL error 0x{:x} while setting up", e);
    return true;
  }

  ~GlRenderer() override {
    for (Program* p : {&lit_, &unlit_, &sky_, &quad_})
      if (p->id) glDeleteProgram(p->id);
    GLuint b[3] = {ubo_, instanceVbo_, quadVbo_};
    glDeleteBuffers(3, b);
    GLuint v[2] = {quadVao_, emptyVao_};
    glDeleteVertexArrays(2, v);
    // Released by hand because member destructors run after this body, which would be after
    // SetCurrent(false) has declared the context gone.
    dot_.reset();
    blob_.reset();
    gl_context::SetCurrent(false);
  }

  bool HasGL() const override { return true; }
  void RequestScreenshot(const std::string& path) override { screenshots_.push_back(path); }

 protected:
  void DrawFrame(int width, int height) override {
    render_internal::SimulateEffects(stats_);
    // Zeroed after the simulation so that BuildQuads can count what is drawn. The sum is per
    // camera: 100 particles seen by two cameras count as 200.
    stats_.particles = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    // Whatever the overlays of the last frame left behind.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    // glClear obeys the scissor test and the write masks, so these resets must come before it or
    // part of the last frame would remain.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlendEquation(GL_FUNC_ADD);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    std::vector<Camera*> cams = Camera::AllCameras();
    // Lower depth draws first and higher depth goes over it. The stable sort keeps cameras of
    // equal depth in list order, so overlapping ones do not swap between frames.
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    for (Camera* cam : cams) DrawCamera(*cam, height);
    stats_.cameras = static_cast<int>(cams.size());
  }

  // Gives overlay code a known state: whole window, no depth or culling, alpha blending on, and no
  // program, vertex array or texture left bound from the scene.
  void BeginOverlays(int width, int height) override {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    // Alpha gets its own factors so that coverage accumulates: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5
    // = 0.75, where the colour factors would give 0.25 + 0.25 = 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(0);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
  }

  // Serves all queued screenshots from a single read of the default framebuffer. It has to run
  // before the buffers are swapped, as the back buffer's contents are undefined afterwards.
  void FinishFrame(int width, int height) override {
    if (screenshots_.empty()) return;
    // The cast makes the whole product size_t, so a large window cannot overflow int.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL rows run bottom up; PNG rows top down. Alpha forced opaque: the frame is what was seen.
    std::vector<uint8_t> flipped(pixels.size());
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
      std::memcpy(&flipped[y * row], &pixels[(height - 1 - y) * row], row);
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    for (const std::string& path : screenshots_) {
      std::error_code ec;
      const auto parent = std::filesystem::path(path).parent_path();
      // The error code is not looked at: if the directory could not be made, the write below fails
      // and is logged there.
      if (!parent.empty()) std::filesystem::create_directories(parent, ec);
      if (stbi_write_png(path.c_str(), width, height, 4, flipped.data(), static_cast<int>(row))) {
        Log("screenshot written: {} ({}x{})", path, width, height);
        written_.push_back(path);
      } else {
        LogError("screenshot {}: cannot write the file", path);
      }
    }
    // Failed paths are dropped as well, so a bad path logs one error instead of one per frame.
    screenshots_.clear();
  }

 private:
  // Returns a Program with id 0 when a source file is missing or linking fails; Init tests for
  // that. The prelude goes into both stages, so a block declared in it is the same on both sides.
  Program Build(const std::string& vert, const std::string& frag, const std::string& prelude) {
    std::string vs, fs;
    if (!Assets::ReadText("shaders/" + vert, vs) || !Assets::ReadText("shaders/" + frag, fs)) return {};
    // The version directive must be the first thing in the source, hence header, then prelude,
    // then file. The ES variant also sets default precisions, since ES fragment shaders have none
    // for float.
    const std::string header = es_ ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
    const GLuint v = gl_shader::Compile(GL_VERTEX_SHADER, header + prelude + vs, vert);
    const GLuint f = gl_shader::Compile(GL_FRAGMENT_SHADER, header + prelude + fs, frag);
    Program p;
    p.id = gl_shader::Link(v, f, vert + " + " + frag);
    if (!p.id) return {};
    p.texST = glGetUniformLocation(p.id, "uTexST");
    p.mainTex = glGetUniformLocation(p.id, "uMainTex");
    p.invViewProj = glGetUniformLocation(p.id, "uInvViewProj");
    p.top = glGetUniformLocation(p.id, "uTop");
    p.horizon = glGetUniformLocation(p.id, "uHorizon");
    p.bottom = glGetUniformLocation(p.id, "uBottom");
    p.viewProj2 = glGetUniformLocation(p.id, "uViewProj2");
    // glUniform1i acts on the program in use. The sampler value is stored in the program, so
    // pointing it at unit 0 once is enough; DrawCamera makes that unit active.
    glUseProgram(p.id);
    if (p.mainTex >= 0) glUniform1i(p.mainTex, 0);
    return p;
  }

  void MakeTextures() {
    // A soft round dot for particles and a darker soft disc for blob shadows.
    const int n = 64;
    std::vector<uint8_t> dot(n * n * 4), blob(n * n * 4);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        // Maps pixel centres to -1..1: with n = 64, x = 0 gives -0.984 and x = 63 gives 0.984, so
        // the image is symmetric about its middle.
        const float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
        const float r = std::sqrt(dx * dx + dy * dy);
        const float a = Clamp01(1 - r);
        uint8_t* d = &dot[(y * n + x) * 4];
        d[0] = d[1] = d[2] = 255;
        // Smoothstep of the distance from the rim: at r = 0.5, a is 0.5 and the alpha is 255 *
        // 0.25 * 2, stored as 127. The slope is zero at the rim, so no edge shows.
        d[3] = static_cast<uint8_t>(255 * a * a * (3 - 2 * a));
        // Solid out to r = 0.4, then fading to nothing at r = 1; for example r = 0.7 gives 0.3 /
        // 0.6 = 0.5.
        const float b = Clamp01((1 - r) / 0.6f);
        uint8_t* s = &blob[(y * n + x) * 4];
        s[0] = s[1] = s[2] = 255;
        s[3] = static_cast<uint8_t>(255 * b * b * (3 - 2 * b));
      }
    dot_ = Texture::FromPixels(n, n, dot.data(), "particle dot");
    blob_ = Texture::FromPixels(n, n, blob.data(), "blob shadow");
    dot_->SetWrap(TextureWrap::Clamp);
    blob_->SetWrap(TextureWrap::Clamp);
  }

  // Uploads the mesh if it is new or changed; returns its vertex array, or 0 for an empty mesh.
  GLuint Upload(const Mesh& mesh) {
    // The GL names live on the mesh itself and are written through a const reference, so every
    // renderer of a mesh shares one upload.
    auto& g = mesh.gl;
    const uint64_t ctx = gl_context::Generation();
    // Names from another context mean nothing in this one, so they are forgotten without being
    // deleted; deleting them could hit unrelated objects that happen to have the same numbers.
    if (g.context != ctx) g = {};
    if (g.vao && g.version == mesh.Version()) return g.vao;
    const MeshData& d = mesh.Data();
    if (d.positions.empty() || d.indices.empty()) {
      g.indexCount = 0;
      g.version = mesh.Version();
      return 0;
    }
    if (!g.vao) {
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vbo);
      glGenBuffers(1, &g.ibo);
      g.context = ctx;
    }
    std::vector<MeshVertex> verts(d.positions.size());
    for (size_t i = 0; i < verts.size(); ++i) {
      MeshVertex& v = verts[i];
      const Vector3 p = d.positions[i];
      // Attribute arrays may be shorter than positions. Missing entries get an up normal, zero uv
      // and white, so that the vertex buffer is always fully populated.
      const Vector3 n = i < d.normals.size() ? d.normals[i] : vec3::up;
      const Vector2 t = i < d.uvs.size() ? d.uvs[i] : Vector2(0);
      const Color c = i < d.colors.size() ? d.colors[i] : Color(1);
      v = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {t.x, t.y}, {c.x, c.y, c.z, c.w}};
    }
    // Indices out of range would read past the buffer on the GPU: drop those triangles.
    std::vector<uint32_t> idx;
    idx.reserve(d.indices.size());
    // Also drops a trailing incomplete triangle: with 7 indices the loop handles 0 to 2 and 3 to 5
    // and ignores the last.
    for (size_t i = 0; i + 2 < d.indices.size(); i += 3)
      if (d.indices[i] < verts.size() && d.indices[i + 1] < verts.size() && d.indices[i + 2] < verts.size())
        idx.insert(idx.end(), {d.indices[i], d.indices[i + 1], d.indices[i + 2]});
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, verts.size() * sizeof(MeshVertex), verts.data(), GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, pos));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, normal));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, uv));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, color));
    // The element buffer binding is recorded in the bound vertex array, so this must stay between
    // binding g.vao and unbinding it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, idx.size() * sizeof(uint32_t), idx.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // Attributes 4 to 8 advance once per instance instead of once per vertex. Their pointers are
    // not set here, because DrawMeshes has to move them for every batch.
    for (int i = 0; i < 5; ++i) {
      glEnableVertexAttribArray(4 + i);
      glVertexAttribDivisor(4 + i, 1);
    }
    glBindVertexArray(0);
    // Counts the indices kept after filtering, not those in the mesh data; DrawMeshes passes this
    // number to the draw call.
    g.indexCount = static_cast<int>(idx.size());
    g.version = mesh.Version();
    return g.vao;
  }

  // Bit n of the mask admits layer n: mask 8 shows layer 3, as 8 >> 3 is 1. The & 31 keeps the
  // shift within the 32 bits, and the unsigned cast keeps a negative mask well behaved.
  static bool Visible(const Camera& cam, const GameObject* go) {
    return (static_cast<uint32_t>(cam.cullingMask) >> (go->Layer() & 31)) & 1u;
  }

  void FillFrameBlock(const Camera& cam, const Matrix4& viewProj) {
    // Zero-filled, so unused light slots hold zeros rather than stack garbage.
    FrameBlock fb{};
    std::memcpy(fb.viewProj, &viewProj[0][0], sizeof fb.viewProj);
    const Vector3 cp = cam.transform()->Position();
    Put4(fb.cameraPos, Vector4(cp, 1));
    const auto& rs = RenderSettings::Current();
    Put4(fb.ambientSky, rs.ambientSky);
    Put4(fb.ambientEquator, rs.ambientEquator);
    Put4(fb.ambientGround, rs.ambientGround);
    Put4(fb.fogColor, rs.fogColor);
    Put4(fb.fogParams, Vector4(rs.fogStart, rs.fogEnd, rs.fog ? 1.0f : 0.0f, 0));
    // Directional lights first, point lights after them: the shaders light them in two places.
    int n = 0, directional = 0;
    for (int pass = 0; pass < 2; ++pass) {
      for (Light* l : Light::All()) {
        // The limit is shared and directional lights claim slots first: with 6 directional and 4
        // point lights, only the first 2 visible point lights fit. Which lights lose out depends
        // on the order of Light::All().
        if (n >= kMaxLights) break;
        if (!Visible(cam, l->gameObject())) continue;
        if ((l->type == LightType::Directional) != (pass == 0)) continue;
        const Color c = l->color * l->intensity;
        if (pass == 0) {
          // Stored as the direction towards the light, hence the minus. The fourth component is 0
          // for a direction and 1 for a position, and a point light's range travels in the fourth
          // component of its colour.
          Put4(fb.lightPos[n], Vector4(-l->transform()->Forward(), 0));
          Put4(fb.lightColor[n], Vector4(c.x, c.y, c.z, 0));
          ++directional;
        } else {
          Put4(fb.lightPos[n], Vector4(l->transform()->Position(), 1));
          Put4(fb.lightColor[n], Vector4(c.x, c.y, c.z, l->range));
        }
        ++n;
      }
    }
    // The two counts delimit the array: 2 directional and 3 point lights give (2, 3), so slots 0
    // to 1 are directional and 2 to 4 are points.
    Put4(fb.lightCount, Vector4(static_cast<float>(directional), static_cast<float>(n - directional), 0, 0));
    glBindBuffer(GL_UNIFORM_BUFFER, ubo_);
    glBufferData(GL_UNIFORM_BUFFER, sizeof fb, &fb, GL_STREAM_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, ubo_);
  }

  void DrawSky(const Matrix4& viewProj) {
    // Fallbacks used colour by colour, so a skybox material may define just some of the three.
    Color top(0.36f, 0.62f, 0.95f, 1), horizon(0.85f, 0.92f, 1.0f, 1), bottom(0.55f, 0.6f, 0.68f, 1);
    if (const auto& sky = RenderSettings::Current().skybox) {
      if (sky->HasColor("_TopColor")) top = sky->GetColor("_TopColor");
      if (sky->HasColor("_HorizonColor")) horizon = sky->GetColor("_HorizonColor");
      if (sky->HasColor("_BottomColor")) bottom = sky->GetColor("_BottomColor");
    }
    glEnable(GL_DEPTH_TEST);
    // With LEQUAL a fragment exactly on the far plane still passes against the cleared depth of 1;
    // LESS would reject it. Depth writes are off so the sky does not alter what later passes test
    // against.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(sky_.id);
    const Matrix4 inv = glm::inverse(viewProj);
    glUniformMatrix4fv(sky_.invViewProj, 1, GL_FALSE, &inv[0][0]);
    glUniform4fv(sky_.top, 1, &top[0]);
    glUniform4fv(sky_.horizon, 1, &horizon[0]);
    glUniform4fv(sky_.bottom, 1, &bottom[0]);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    // Undoes the two settings that the opaque pass had made and the sky changed.
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
  }

  // Fills the draw lists for one camera and uploads their instances in list order. From here until
  // drawing, neither list may be reordered, as DrawMeshes finds an instance by its position in the
  // list.
  void Collect(const Camera& cam, const Vector3& camPos) {
    opaque_.clear();
    transparent_.clear();
    for (MeshRenderer* r : MeshRenderer::All()) {
      const GameObject* go = r->gameObject();
      if (!Visible(cam, go)) continue;
      const Mesh* mesh = r->DrawnMesh();
      if (!mesh || mesh->Data().indices.empty()) continue;
      const Material& mat = r->DrawnMaterial();
      if (mat.shader == ShaderKind::Sky) continue;
      const auto tex = mat.GetTexture("_MainTex");
      MeshDraw d{mesh, &mat, tex ? tex->GlId() : whiteId_, r->transform()->LocalToWorld(), mat.GetColor("_Color"), 0};
      // Column 3 of the model matrix is its translation, so the distance is measured to the
      // object's origin.
      d.distance = glm::distance(Vector3(d.model[3]), camPos);
      if (mat.IsTransparent()) {
        transparent_.push_back(d);
      } else {
        // Opaque batches go nearest first so the depth test spares the pixels behind; the far
        // edge counts, so a big floor comes after what stands on it.
        const Vector3 half = (mesh->BoundsMax() - mesh->BoundsMin()) * 0.5f;
        // With w = 0 the matrix rotates and scales the half diagonal but does not move it. A flat
        // 20 by 20 floor 5 away gets 5 + 14.1 = 19.1 and so sorts after a crate at 6 with radius
        // 1.
        const float radius = glm::length(Vector3(d.model * Vector4(half, 0)));
        d.distance += radius;
        opaque_.push_back(d);
      }
    }
    // Batches: same program, mesh, texture and texture transform draw as one instanced call.
    std::sort(opaque_.begin(), opaque_.end(), [](const MeshDraw& a, const MeshDraw& b) {
      if (a.material->shader != b.material->shader) return a.material->shader < b.material->shader;
      if (a.mesh != b.mesh) return a.mesh < b.mesh;
      if (a.texture != b.texture) return a.texture < b.texture;
      return a.distance < b.distance;
    });
    // Must come before the instances are written below, since it changes the order of opaque_.
    OrderBatchesNearFirst();
    std::sort(transparent_.begin(), transparent_.end(),
              [](const MeshDraw& a, const MeshDraw& b) { return a.distance > b.distance; });
    instances_.clear();
    instances_.reserve(opaque_.size() + transparent_.size());
    // Opaque instances go first, so transparent draw k sits at opaque_.size() + k; DrawCamera
    // passes that offset.
    for (auto* list : {&opaque_, &transparent_})
      for (const MeshDraw& d : *list) {
        Instance in;
        std::memcpy(in.model, &d.model[0][0], sizeof in.model);
        std::memcpy(in.color, &d.color[0], sizeof in.color);
        instances_.push_back(in);
      }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, instances_.size() * sizeof(Instance), instances_.data(), GL_STREAM_DRAW);
  }

  // Reorders the runs of one batch key (see DrawMeshes) by their nearest member.
  void OrderBatchesNearFirst() {
    struct Run {
      size_t first, count;
      float nearest;
    };
    // Runs are moved whole, so members of a batch stay adjacent and still draw in one call. With
    // distances A 8, A 9, B 3 the runs have nearest 8 and 3, and the result is B, A, A.
    std::vector<Run> runs;
    for (size_t i = 0; i < opaque_.size();) {
      size_t j = i + 1;
      while (j < opaque_.size() && SameBatch(opaque_[i], opaque_[j])) ++j;
      runs.push_back({i, j - i, opaque_[i].distance});  // sorted: the first is the nearest
      i = j;
    }
    std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
      return a.nearest < b.nearest;
    });
    scratch_.clear();
    scratch_.reserve(opaque_.size());
    for (const Run& r : runs) scratch_.insert(scratch_.end(), opaque_.begin() + r.first, opaque_.begin() + r.first + r.count);
    // Swapping instead of copying leaves both vectors their capacity for the next camera.
    opaque_.swap(scratch_);
  }
  static bool SameBatch(const MeshDraw& a, const MeshDraw& b) {
    // Compares the shader kind, not the material pointer: different materials can share a batch,
    // as their colour is carried per instance. Any new per-material uniform would have to be
    // compared here too.
    return a.mesh == b.mesh && a.texture == b.texture && a.material->shader == b.material->shader &&
           TexST(*a.material) == TexST(*b.material);
  }

  static Vector4 TexST(const Material& m) {
    const Vector2 s = m.GetTextureScale("_MainTex"), o = m.GetTextureOffset("_MainTex");
    return {s.x, s.y, o.x, o.y};
  }

  // firstInstance is where this list starts in the instance buffer. Index i must advance over
  // every draw, including those skipped, or later batches would read the wrong matrices.
  void DrawMeshes(const std::vector<MeshDraw>& draws, size_t firstInstance) {
    const Program* current = nullptr;
    size_t i = 0;
    while (i < draws.size()) {
      const MeshDraw& d = draws[i];
      size_t j = i + 1;
      const Vector4 st = TexST(*d.material);
      // Transparent draws stay one by one (their order matters).
      if (!d.material->IsTransparent())
        while (j < draws.size() && SameBatch(d, draws[j])) ++j;
      const Program* p = d.material->shader == ShaderKind::Unlit ? &unlit_ : &lit_;
      if (p != current) {
        glUseProgram(p->id);
        current = p;
      }
      glUniform4fv(p->texST, 1, &st[0]);
      glBindTexture(GL_TEXTURE_2D, d.texture);
      // Called before the vertex array is bound for drawing, because a fresh upload ends with none
      // bound.
      const GLuint vao = Upload(*d.mesh);
      if (vao) {
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        // GL 3.3 has no draw call with a base instance, so the start is put into the attribute
        // offsets. With firstInstance 10 and i = 2 the batch begins at byte 12 * 80 = 960, and
        // matrix column 1 at 976.
        const size_t base = (firstInstance + i) * sizeof(Instance);
        for (int c = 0; c < 4; ++c)
          glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                (void*)(base + offsetof(Instance, model) + c * 4 * sizeof(float)));
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), (void*)(base + offsetof(Instance, color)));
        glDrawElementsInstanced(GL_TRIANGLES, d.mesh->gl.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(j - i));
        ++stats_.drawCalls;
        stats_.instances += static_cast<int>(j - i);
      }
      i = j;
    }
  }

  // right and up are half extents: the quad spans twice each vector. The uv v runs from 1 at the
  // bottom to 0 at the top. The caller must have opened a batch with BeginQuadBatch.
  void AddQuad(const Vector3& centre, const Vector3& right, const Vector3& up, const Color& c) {
    const Vector3 p[4] = {centre - right - up, centre + right - up, centre + right + up, centre - right + up};
    const Vector2 t[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int k : order)
      quads_.push_back({{p[k].x, p[k].y, p[k].z}, {t[k].x, t[k].y}, {c.x, c.y, c.z, c.w}});
  }
  // Call before adding the quads it covers. It closes the previous batch and, if the state
  // matches, keeps extending it: three blob shadows in a row end as one batch of 18 vertices.
  void BeginQuadBatch(GLuint texture, bool additive, bool depthWrite = false) {
    if (!quadBatches_.empty()) {
      QuadBatch& last = quadBatches_.back();
      last.count = static_cast<int>(quads_.size()) - last.first;
      if (last.texture == texture && last.additive == additive && last.depthWrite == depthWrite) return;
    }
    quadBatches_.push_back({texture, additive, depthWrite, static_cast<int>(quads_.size()), 0});
  }

  void BuildQuads(const Camera& cam, const Vector3& camPos) {
    quads_.clear();
    quadBatches_.clear();
    const Vector3 camRight = cam.transform()->Right(), camUp = cam.transform()->Up();

    // Blob shadows first: they lie on the ground under everything else drawn here.
    for (BlobShadow* s : BlobShadow::All()) {
      if (!Visible(cam, s->gameObject())) continue;
      Vector3 c;
      float d, a;
      // False means there is no shadow to draw. Otherwise c is the centre, d the full width and a
      // the opacity; the quad is laid flat in the XZ plane.
      if (!s->Placement(c, d, a)) continue;
      BeginQuadBatch(blob_->GlId(), false);
      AddQuad(c, Vector3(d * 0.5f, 0, 0), Vector3(0, 0, d * 0.5f), Color(0, 0, 0, a));
    }

    struct Sorted {
      // object is cast back according to kind, so the two must always be set together.
      float distance;
      int kind;  // 0 sprite, 1 particle system, 2 trail
      void* object;
    };
    std::vector<Sorted> items;
    for (SpriteRenderer* s : SpriteRenderer::All())
      if (Visible(cam, s->gameObject()))
        items.push_back({glm::distance(s->transform()->Position(), camPos), 0, s});
    for (ParticleSystem* ps : ParticleSystem::All())
      if (Visible(cam, ps->gameObject()) && ps->ParticleCount() > 0)
        items.push_back({glm::distance(ps->transform()->Position(), camPos), 1, ps});
    for (TrailRenderer* t : TrailRenderer::All())
      if (Visible(cam, t->gameObject()) && t->Points().size() >= 2)
        items.push_back({glm::distance(t->transform()->Position(), camPos), 2, t});
    // Farthest first, as blending needs. Sorting is by whole object: the particles of one system
    // keep their own order.
    std::stable_sort(items.begin(), items.end(), [](const Sorted& a, const Sorted& b) { return a.distance > b.distance; });

    for (const Sorted& it : items) {
      if (it.kind == 0) {
        auto* s = static_cast<SpriteRenderer*>(it.object);
        const Transform* t = s->transform();
        const Vector3 scale = t->LossyScale();
        const Vector2 half = s->size * 0.5f * Vector2(scale.x, scale.y);
        const Vector3 r = s->billboard ? camRight : t->Right();
        const Vector3 u = s->billboard ? camUp : t->Up();
        BeginQuadBatch(s->texture ? s->texture->GlId() : whiteId_, s->additive);
        AddQuad(t->Position(), r * half.x, u * half.y, s->color);
      } else if (it.kind == 1) {
        auto* ps = static_cast<ParticleSystem*>(it.object);
        const Transform* space = ps->SpaceTransform();
        // A null space means the particle positions are already in world coordinates.
        const Matrix4 toWorld = space ? space->LocalToWorld() : Matrix4(1);
        const Quaternion spaceRotation = space ? space->Rotation() : QuatIdentity();
        BeginQuadBatch(ps->texture ? ps->texture->GlId() : dot_->GlId(), ps->blend == ParticleBlend::Additive);
        for (const Particle& p : ps->Particles()) {
          const float life = p.age / p.lifetime;
          const float size = p.size * EvaluateCurve(ps->sizeOverLifetime, life) * 0.5f;
          const Color c = p.color * EvaluateGradient(ps->colorOverLifetime, life);
          const Vector3 pos = Vector3(toWorld * Vector4(p.position, 1));
          const Quaternion q = spaceRotation * p.rotation;
          if (ps->startRotation3D) AddQuad(pos, q * Vector3(size, 0, 0), q * Vector3(0, size, 0), c);
          else AddQuad(pos, camRight * size, camUp * size, c);
        }
        stats_.particles += ps->ParticleCount();
      } else {
        auto* tr = static_cast<TrailRenderer*>(it.object);
        const auto& pts = tr->Points();
        // Age is measured from the newest point, not the clock, so the head always has the start
        // colour and width. With a trail time of 2, a point 0.5 older has age 0.25.
        const double now = pts.back().time;
        BeginQuadBatch(whiteId_, tr->additive);
        // One side vector per point (from its neighbours), shared by the two segments it
        // joins, so the ribbon has no cracks at the joints.
        const size_t n = pts.size();
        sides_.assign(n, Vector3(0));
        for (size_t k = 0; k < n; ++k) {
          // The direction at a point runs from its previous to its next neighbour; the clamped
          // indices make the two ends use their single segment.
          const Vector3 along = pts[std::min(k + 1, n - 1)].position - pts[k > 0 ? k - 1 : 0].position;
          const Vector3 side = glm::cross(along, camPos - pts[k].position);
          // The cross product vanishes when points coincide or the trail runs straight at the
          // camera. Normalising it would give NaN, so the previous side is reused, or the camera's
          // right for the first point.
          sides_[k] = glm::length(side) > 1e-6f ? glm::normalize(side) : (k > 0 ? sides_[k - 1] : camRight);
        }
        auto at = [&](size_t k, Vector3& left, Vector3& right, Color& col) {
          const float age = tr->time > 0 ? Clamp01(static_cast<float>((now - pts[k].time) / tr->time)) : 1.0f;
          col = glm::mix(tr->startColor, tr->endColor, age);
          const float w = Lerp(tr->startWidth, tr->endWidth, age) * 0.5f;
          left = pts[k].position - sides_[k] * w;
          right = pts[k].position + sides_[k] * w;
        };
        for (size_t i = 0; i + 1 < n; ++i) {
          Vector3 p[4];
          Color ca, cb;
          at(i, p[0], p[1], ca);
          // Filled as 3 then 2 so the corners go round the quad; left and right in the other order
          // would cross over into a bow tie.
          at(i + 1, p[3], p[2], cb);
          const Color col[4] = {ca, ca, cb, cb};
          const int order[6] = {0, 1, 2, 0, 2, 3};
          for (int k : order)
            quads_.push_back({{p[k].x, p[k].y, p[k].z}, {0.5f, 0.5f}, {col[k].x, col[k].y, col[k].z, col[k].w}});
        }
      }
    }
    // The last batch has no successor to close it, so its count is set here.
    if (!quadBatches_.empty()) quadBatches_.back().count = static_cast<int>(quads_.size()) - quadBatches_.back().first;
  }

  void DrawQuads(const Matrix4& viewProj) {
    if (quads_.empty()) return;
    glUseProgram(quad_.id);
    glUniformMatrix4fv(quad_.viewProj2, 1, GL_FALSE, &viewProj[0][0]);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    // Uploads all quads even when quadBatches_ has been cut down to the shadows, which keeps each
    // batch's first valid on both calls per camera.
    glBufferData(GL_ARRAY_BUFFER, quads_.size() * sizeof(QuadVertex), quads_.data(), GL_STREAM_DRAW);
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls the quads slightly towards the viewer in depth, so a shadow lying on the ground does
    // not flicker against it.
    glPolygonOffset(-1, -1);
    for (const QuadBatch& b : quadBatches_) {
      if (b.count <= 0) continue;
      if (b.additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glBindTexture(GL_TEXTURE_2D, b.texture);
      glDrawArrays(GL_TRIANGLES, b.first, b.count);
      ++stats_.drawCalls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
  }

  void DrawCamera(const Camera& cam, int height) {
    const Vector4 r = cam.PixelRect();
    const int vx = static_cast<int>(r.x), vw = static_cast<int>(r.z), vh = static_cast<int>(r.w);
    // PixelRect measures from the top and GL from the bottom: in a 720 high window a rect with y 0
    // and height 360 gives vy = 360, the upper half.
    const int vy = height - static_cast<int>(r.y) - vh;
    glViewport(vx, vy, vw, vh);
    // glClear ignores the viewport, so without the scissor one camera's clear would wipe the whole
    // window.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    const Matrix4 viewProj = cam.ProjectionMatrix() * cam.ViewMatrix();
    glDepthMask(GL_TRUE);
    switch (cam.clearFlags) {
      case CameraClear::Sky:
        glClear(GL_DEPTH_BUFFER_BIT);  // the sky goes in after the opaque objects
        break;
      case CameraClear::SolidColor:
        glClearColor(cam.backgroundColor.x, cam.backgroundColor.y, cam.backgroundColor.z, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
      case CameraClear::DepthOnly:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
      case CameraClear::Nothing:
        break;
    }
    // Fetched before Collect and BuildQuads, which use it for anything without a texture.
    whiteId_ = Texture::White()->GlId();
    FillFrameBlock(cam, viewProj);
    const Vector3 camPos = cam.transform()->Position();
    Collect(cam, camPos);

    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The view matrix mirrors Z (our +Z forward is GL's -Z), which flips the screen winding of
    // faces wound counter-clockwise about their outward normal.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    DrawMeshes(opaque_, 0);
    // Sky behind the opaque objects: only the pixels they left uncovered get shaded.
    if (cam.clearFlags == CameraClear::Sky) DrawSky(viewProj);

    BuildQuads(cam, camPos);
    // Shadows are the first quads; draw them before transparent meshes so glass shows them.
    std::vector<QuadBatch> rest;
    // BuildQuads puts shadows first and merges them, so if there are any they are exactly the
    // front batch.
    if (!quadBatches_.empty() && quadBatches_.front().texture == blob_->GlId()) {
      rest.assign(quadBatches_.begin() + 1, quadBatches_.end());
      quadBatches_.resize(1);
      DrawQuads(viewProj);
      quadBatches_ = std::move(rest);
      glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    }

    // Set afresh because DrawQuads, if shadows were drawn, leaves culling off and its own blend
    // function.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_CULL_FACE);
    DrawMeshes(transparent_, opaque_.size());
    DrawQuads(viewProj);
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
  }

  bool es_ = false;
  Program lit_, unlit_, sky_, quad_;
  GLuint ubo_ = 0, instanceVbo_ = 0, quadVbo_ = 0, quadVao_ = 0, emptyVao_ = 0;
  GLuint whiteId_ = 0;
  std::shared_ptr<Texture> dot_, blob_;
  // These vectors are scratch space refilled for each camera; they are members only so that their
  // memory is reused.
  std::vector<MeshDraw> opaque_, transparent_, scratch_;
  std::vector<Instance> instances_;
  std::vector<QuadVertex> quads_;
  std::vector<Vector3> sides_;
  std::vector<QuadBatch> quadBatches_;
  std::vector<std::string> screenshots_;
};

}  // namespace

// Returns null without a current context or when Init fails, so the caller must check. After a
// failed Init the renderer is destroyed on return, while the context is still current to free its
// objects.
std::unique_ptr<Renderer> CreateGlRenderer() {
  // A current context is what the window module leaves behind; without one, GL calls crash.
  if (!gl_context::AnyCurrent()) return nullptr;
  auto r = std::make_unique<GlRenderer>();
  if (!r->Init()) {
    LogError("renderer: shaders under {}/shaders did not build", Assets::Root().string());
    return nullptr;
  }
  return r;
}

}  // namespace engine
