uniform highp mat4 glstate_matrix_mvp;
attribute highp vec4 _glesVertex;
attribute mediump vec3 _glesNormal;
uniform lowp vec4 _glesFFColor;
varying lowp vec4 v_color;

void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec4 vertexColor = _glesFFColor;
    v_color = vertexColor;
}
