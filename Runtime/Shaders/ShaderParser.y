/* Grammar of the shader language. LALR(1) without error recovery: the first syntax
   error ends the parse. Render states go into the top record of the context's state
   stack; Category, SubShader and Pass blocks work on a copy of the record around them. */

%require "3.8"
%define api.pure full
%define api.prefix {shaderlang_}
%define api.token.prefix {TOK_}
%parse-param {ShaderParseContext& context}
%lex-param {ShaderParseContext& context}

%code requires {
#include "Runtime/Shaders/ShaderParseContext.h"
}

%union {
  float number;
  int value;
  ShaderToken text;
  ShaderFloatToken floatValue;
}

%code provides {
int ShaderScannerNextToken(SHADERLANG_STYPE* value, void* scanner);
}

%code {
#include <climits>
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderChannelIndex.h"
#include "Runtime/Shaders/ShaderParsing.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/FormatToString.h"

#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
#define YYMALLOC(bytes) context.AllocateParserStack(bytes)
#define YYFREE(block) context.FreeParserStack(block)

namespace
{
int shaderlang_lex(SHADERLANG_STYPE* value, ShaderParseContext& context)
{
  return ShaderScannerNextToken(value, context.scanner);
}

void shaderlang_error(ShaderParseContext& context, const char* message)
{
  ReportShaderParseError(context, message);
}

EngineString Text(const ShaderToken& token)
{
  return EngineString(token.data, token.size);
}

// Numbers used as counts and indices; out-of-range values saturate.
int TruncateToInt(float value)
{
  if (!(value == value))
    return 0;
  if (value >= 2147483647.0f)
    return INT_MAX;
  if (value <= -2147483648.0f)
    return INT_MIN;
  return static_cast<int>(value);
}

int PropertyID(const ShaderToken& token)
{
  return FastPropertyName(Text(token).c_str()).index;
}

EngineString UpperCaseLetters(const ShaderToken& token)
{
  EngineString text = Text(token);
  for (char& c : text)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return text;
}

ShaderFloatValue FloatValue(const ShaderFloatToken& token)
{
  ShaderFloatValue value;
  value.value = token.value;
  value.propertyID = token.propertyID;
  return value;
}

ShaderVectorValue VectorValue(const ShaderFloatToken& x, const ShaderFloatToken& y, const ShaderFloatToken& z, const ShaderFloatToken& w)
{
  ShaderVectorValue value;
  value.components[0] = FloatValue(x);
  value.components[1] = FloatValue(y);
  value.components[2] = FloatValue(z);
  value.components[3] = FloatValue(w);
  return value;
}

void AddProperty(ShaderParseContext& context, const ShaderToken& name, const ShaderToken& description, ParsedProperty::Type type)
{
  ParsedProperty property;
  property.name = Text(name);
  property.description = Text(description);
  property.type = type;
  for (int i = 0; i < 4; ++i)
    property.defaultValue[i] = context.defaultVector[i];
  context.shader->properties.push_back(std::move(property));
}

ParsedTextureStage& CurrentStage(ShaderParseContext& context)
{
  return context.stages.back();
}

void BeginSubProgram(ShaderParseContext& context, bool skip)
{
  context.skipSubProgram = skip;
  context.subProgram = ParsedSubProgram();
}

void EndSubProgram(ShaderParseContext& context)
{
  if (!context.skipSubProgram && context.program)
    context.program->subPrograms.push_back(std::move(context.subProgram));
  context.subProgram = ParsedSubProgram();
  context.skipSubProgram = false;
}

void AddVectorParam(ShaderParseContext& context, float index, const ShaderToken& name, int dimension)
{
  if (context.skipSubProgram)
    return;
  ParsedSubProgram::VectorParam param{Text(name), TruncateToInt(index), dimension};
  if (context.subProgram.constantBuffers.empty())
    context.subProgram.vectorParams.push_back(std::move(param));
  else
    context.subProgram.constantBuffers.back().vectorParams.push_back(std::move(param));
}

void AddMatrixParam(ShaderParseContext& context, float index, const ShaderToken& name, int rows)
{
  if (context.skipSubProgram)
    return;
  ParsedSubProgram::MatrixParam param{Text(name), TruncateToInt(index), rows};
  if (context.subProgram.constantBuffers.empty())
    context.subProgram.matrixParams.push_back(std::move(param));
  else
    context.subProgram.constantBuffers.back().matrixParams.push_back(std::move(param));
}

void AddTextureParam(ShaderParseContext& context, int unit, const ShaderToken& name, int dimension)
{
  if (!context.skipSubProgram)
    context.subProgram.textureParams.push_back(ParsedSubProgram::TextureParam{Text(name), unit, dimension});
}

void AddKeyword(ShaderParseContext& context, const ShaderToken& name)
{
  if (context.skipSubProgram)
    return;
  const int index = GetShaderKeywordIndex(Text(name));
  if (index >= 0 && index < kMaxShaderKeywords)
    context.subProgram.keywordMask |= uint64_t(1) << index;
  else
    context.subProgram.needsUnavailableKeyword = true;
}

// "vp" and "fp" fill the pass's vertex and fragment slots; a second one replaces the first.
void EndProgram(ShaderParseContext& context, const ShaderToken& type)
{
  const EngineString kind = Text(type);
  int slot = -1;
  if (kind == "vp")
    slot = ParsedPass::kVertexSlot;
  else if (kind == "fp")
    slot = ParsedPass::kFragmentSlot;
  if (slot < 0)
  {
    context.errors.Add(EngineString("Shader program had errors"), context.line, false, -1);
    context.program.reset();
    return;
  }
  if (context.slots[slot])
    context.errors.Add(FormatToString("Shader program of type '%s' already exists", kind.c_str()), context.line, false, -1);
  context.slots[slot] = std::move(context.program);
}

void BeginPass(ShaderParseContext& context)
{
  context.PushState();
  for (auto& slot : context.slots)
    slot.reset();
  context.stages.clear();
}

void EndPass(ShaderParseContext& context)
{
  auto pass = std::make_unique<ParsedPass>();
  pass->kind = ParsedPass::kNormal;
  pass->state = context.Top();
  pass->stages = std::move(context.stages);
  context.stages.clear();
  for (int i = 0; i < ParsedPass::kSlotCount; ++i)
    pass->programs[i] = std::move(context.slots[i]);
  context.passes.push_back(std::move(pass));
  context.PopState();
}

void EndSubShader(ShaderParseContext& context)
{
  auto subShader = std::make_unique<ParsedSubShader>();
  subShader->passes = std::move(context.passes);
  context.passes.clear();
  subShader->tags = context.Top().tags;
  subShader->lod = context.Top().lod;
  context.shader->subShaders.push_back(std::move(subShader));
  context.PopState();
}

void AddTag(ShaderParseContext& context, const ShaderToken& key, const ShaderToken& value)
{
  context.tagList[GetShaderTagID(Text(key).c_str())] = GetShaderTagID(Text(value).c_str());
}

void TakeTags(ShaderParseContext& context, ShaderTagMap& into)
{
  MergeShaderTags(into, context.tagList);
  context.tagList.clear();
}
}
}

%token END 0
%token SHADER PROPERTIES SUBSHADER CATEGORY PASS USEPASS GRABPASS FALLBACK DEPENDENCY TAGS NAME LOD
%token PROGRAM SUBPROGRAM BINDCHANNELS FLOAT RANGE VECTOR COLOR ON OFF
%token SEPARATESPECULAR OFFSET ZWRITE ZTEST ALPHATEST FOG COLORMASK ALPHATOMASK CULL LIGHTING MATERIAL
%token AMBIENT DIFFUSE SPECULAR EMISSION SHININESS COLORMATERIAL BLEND BLENDOP SETTEXTURE BIND
%token MATRIX KEYWORDS CONSTBUFFER BINDCB
%token CONSTANTCOLOR COMBINE ONE QUAD DOUBLE LERP DOT3 DOT3RGBA LIGHTMAPMODE TEXGEN MODE DENSITY
%token BAD_CHARACTER
%token <value> TEXTURE_DIMENSION CULL_MODE BLEND_FACTOR BLEND_OP_VALUE COMPARE_FUNC COLOR_MASK_VALUE
%token <value> COMBINER_SOURCE FOG_MODE COLOR_MATERIAL_MODE TEXGEN_MODE CHANNEL_NAME
%token <number> NUMBER
%token <text> IDENTIFIER STRING BRACKETED_NAME

%type <value> on_off combine_expr combine_op combine_source combine_scale
%type <floatValue> float_value

%%

shader:
    SHADER STRING { context.shader->name = Text($2); SetCurrentShaderName(context.shader->name); }
    '{' properties shader_items '}'
  ;

properties:
    %empty
  | PROPERTIES '{' property_list '}'
  ;

property_list:
    %empty
  | property_list property
  ;

property:
    IDENTIFIER '(' STRING ',' COLOR ')' '=' vector_default   { AddProperty(context, $1, $3, ParsedProperty::kColor); }
  | IDENTIFIER '(' STRING ',' FLOAT ')' '=' vector_default   { AddProperty(context, $1, $3, ParsedProperty::kVector); }
  | IDENTIFIER '(' STRING ',' VECTOR ')' '=' vector_default  { AddProperty(context, $1, $3, ParsedProperty::kVector); }
  | IDENTIFIER '(' STRING ',' FLOAT ')' '=' NUMBER
      {
        context.defaultVector[0] = $8;
        context.defaultVector[1] = context.defaultVector[2] = context.defaultVector[3] = 0.0f;
        AddProperty(context, $1, $3, ParsedProperty::kFloat);
      }
  | IDENTIFIER '(' STRING ',' RANGE '(' NUMBER ',' NUMBER ')' ')' '=' NUMBER
      {
        context.defaultVector[0] = $13;
        context.defaultVector[1] = context.defaultVector[2] = context.defaultVector[3] = 0.0f;
        AddProperty(context, $1, $3, ParsedProperty::kRange);
        context.shader->properties.back().rangeMin = $7;
        context.shader->properties.back().rangeMax = $9;
      }
  | IDENTIFIER '(' STRING ',' TEXTURE_DIMENSION ')' '=' STRING texture_block
      {
        context.defaultVector[0] = context.defaultVector[1] = context.defaultVector[2] = context.defaultVector[3] = 0.0f;
        AddProperty(context, $1, $3, ParsedProperty::kTexture);
        ShaderTexturePropertyDefault& texture = context.shader->properties.back().texture;
        texture = context.textureDefault;
        texture.defaultName = Text($8);
        texture.dimension = $5;
        context.textureDefault = ShaderTexturePropertyDefault();
      }
  ;

vector_default:
    '(' NUMBER ',' NUMBER ',' NUMBER ',' NUMBER ')'
      { context.defaultVector[0] = $2; context.defaultVector[1] = $4; context.defaultVector[2] = $6; context.defaultVector[3] = $8; }
  | '(' NUMBER ',' NUMBER ',' NUMBER ')'
      { context.defaultVector[0] = $2; context.defaultVector[1] = $4; context.defaultVector[2] = $6; context.defaultVector[3] = 1.0f; }
  ;

texture_block:
    %empty
  | '{' texture_options '}'
  ;

texture_options:
    %empty
  | texture_options texture_option
  ;

texture_option:
    TEXTURE_DIMENSION
  | TEXGEN TEXGEN_MODE            { context.textureDefault.texGenMode = $2; }
  | MATRIX BRACKETED_NAME         { context.textureDefault.matrixName = Text($2); }
  | LIGHTMAPMODE
  ;

shader_items:
    %empty
  | shader_items category
  | shader_items subshader
  | shader_items fallback_item
  ;

category:
    CATEGORY '{' { context.PushState(); } state_list shader_items '}' { context.PopState(); }
  ;

subshader:
    SUBSHADER '{' { context.PushState(); context.passes.clear(); } subshader_body '}' { EndSubShader(context); }
  ;

fallback_item:
    FALLBACK STRING                   { context.shader->fallbackName = Text($2); }
  | FALLBACK STRING ',' NUMBER        { context.shader->fallbackName = Text($2); }
  | FALLBACK OFF                      { context.shader->fallbackOff = true; }
  | DEPENDENCY STRING '=' STRING      { context.shader->dependencies.push_back(ParsedShader::Dependency{Text($2), Text($4)}); }
  ;

subshader_body:
    state_list pass
  | subshader_body state_list pass
  ;

pass:
    PASS '{' { BeginPass(context); } state_list texture_stages '}' { EndPass(context); }
  | GRABPASS '{' { context.grabPass = std::make_unique<ParsedPass>(); context.grabPass->kind = ParsedPass::kGrabPass; }
    grabpass_body '}' { context.passes.push_back(std::move(context.grabPass)); }
  | USEPASS STRING
      {
        auto pass = std::make_unique<ParsedPass>();
        pass->kind = ParsedPass::kUsePass;
        pass->usePassPath = Text($2);
        context.passes.push_back(std::move(pass));
      }
  ;

grabpass_body:
    %empty
  | grabpass_body TAGS '{' tag_list '}'  { TakeTags(context, context.grabPass->grabTags); }
  | grabpass_body NAME STRING            { context.grabPass->grabName = UpperCaseLetters($3); }
  | grabpass_body STRING                 { context.grabPass->grabTextureName = Text($2); }
  ;

state_list:
    %empty
  | state_list state_item
  ;

state_item:
    LOD NUMBER                        { context.Top().lod = TruncateToInt($2); }
  | NAME STRING                       { context.Top().name = UpperCaseLetters($2); }
  | TAGS '{' tag_list '}'             { TakeTags(context, context.Top().tags); }
  | BINDCHANNELS '{' bind_list '}'    { context.Top().channels.MergeFrom(context.bindList); context.bindList = ShaderChannelBindings(); }
  | MATERIAL '{' material_settings '}'
  | FOG '{' fog_settings '}'
  | COLOR color_value                 { context.Top().color = context.colorValue; }
  | LIGHTING on_off                   { context.Top().lighting = $2; }
  | ALPHATOMASK on_off                { context.Top().alphaToMask = $2; }
  | ZWRITE on_off                     { context.Top().zWrite = $2; }
  | SEPARATESPECULAR on_off           { context.Top().separateSpecular = $2; }
  | ZTEST COMPARE_FUNC                { context.Top().zTest = $2; }
  | ZTEST OFF                         { context.Top().zTest = 0; }
  | COLORMATERIAL COLOR_MATERIAL_MODE { context.Top().colorMaterial = $2; }
  | COLORMASK COLOR_MASK_VALUE        { context.Top().colorMask = $2; }
  | ALPHATEST COMPARE_FUNC float_value { context.Top().alphaTest = $2; context.Top().alphaTestReference = FloatValue($3); }
  | ALPHATEST OFF                     { context.Top().alphaTest = 0; }
  | CULL CULL_MODE                    { context.Top().cull = $2; }
  | CULL OFF                          { context.Top().cull = 0; }
  | BLEND BLEND_FACTOR BLEND_FACTOR ',' BLEND_FACTOR BLEND_FACTOR
      {
        ShaderPassState& s = context.Top();
        s.srcBlend = $2; s.dstBlend = $3; s.srcBlendAlpha = $5; s.dstBlendAlpha = $6;
      }
  | BLEND BLEND_FACTOR BLEND_FACTOR
      {
        ShaderPassState& s = context.Top();
        s.srcBlend = s.srcBlendAlpha = $2; s.dstBlend = s.dstBlendAlpha = $3;
      }
  | BLEND OFF
      {
        ShaderPassState& s = context.Top();
        s.srcBlend = s.srcBlendAlpha = 1; s.dstBlend = s.dstBlendAlpha = 0;
      }
  | BLENDOP BLEND_OP_VALUE ',' BLEND_OP_VALUE { context.Top().blendOp = $2; context.Top().blendOpAlpha = $4; }
  | BLENDOP BLEND_OP_VALUE            { context.Top().blendOp = context.Top().blendOpAlpha = $2; }
  | OFFSET NUMBER ',' NUMBER          { context.Top().offsetFactor = $2; context.Top().offsetUnits = $4; }
  | PROGRAM STRING '{' { context.program = std::make_unique<ParsedProgram>(); } program_body '}' { EndProgram(context, $2); }
  ;

tag_list:
    %empty
  | tag_list IDENTIFIER '=' IDENTIFIER  { AddTag(context, $2, $4); }
  | tag_list STRING '=' STRING          { AddTag(context, $2, $4); }
  ;

bind_list:
    bind_item
  | bind_list bind_item
  ;

bind_item:
    BIND STRING ',' CHANNEL_NAME
      {
        const int source = GetShaderChannelIndex(Text($2).c_str());
        if (IsValidChannelBinding(source, $4, context.errors))
          context.bindList.Bind(source, $4);
      }
  ;

material_settings:
    %empty
  | material_settings AMBIENT color_value    { context.Top().ambient = context.colorValue; }
  | material_settings DIFFUSE color_value    { context.Top().diffuse = context.colorValue; }
  | material_settings SPECULAR color_value   { context.Top().specular = context.colorValue; }
  | material_settings EMISSION color_value   { context.Top().emission = context.colorValue; }
  | material_settings SHININESS float_value  { context.Top().shininess = FloatValue($3); }
  ;

fog_settings:
    %empty
  | fog_settings COLOR color_value                { context.Top().fogColor = context.colorValue; }
  | fog_settings MODE FOG_MODE                    { context.Top().fogMode = $3; }
  | fog_settings DENSITY float_value              { context.Top().fogDensity = FloatValue($3); }
  | fog_settings RANGE float_value ',' float_value { context.Top().fogStart = FloatValue($3); context.Top().fogEnd = FloatValue($5); }
  ;

texture_stages:
    %empty
  | texture_stages SETTEXTURE BRACKETED_NAME
      {
        context.stages.emplace_back();
        CurrentStage(context).textureProperty = PropertyID($3);
      }
    stage_block
  ;

stage_block:
    %empty
  | '{' stage_body '}'
  ;

stage_body:
    %empty
  | stage_body CONSTANTCOLOR color_value
      {
        CurrentStage(context).constantColor = context.colorValue;
        CurrentStage(context).hasConstantColor = true;
      }
  | stage_body COMBINE combine_expr
      {
        CurrentStage(context).colorCombiner = static_cast<uint32_t>($3);
        CurrentStage(context).alphaCombiner = static_cast<uint32_t>($3);
      }
  | stage_body COMBINE combine_expr ',' combine_expr
      {
        CurrentStage(context).colorCombiner = static_cast<uint32_t>($3);
        CurrentStage(context).alphaCombiner = static_cast<uint32_t>($5) | 0x00040004u;
      }
  | stage_body MATRIX BRACKETED_NAME   { CurrentStage(context).matrixProperty = PropertyID($3); }
  ;

combine_expr:
    combine_source combine_scale
      { $$ = ($2 << 24) | ($1 << 16); }
  | combine_source combine_op combine_source combine_scale
      { $$ = ($4 << 24) | ($1 << 16) | ($2 << 8) | $3; }
  | combine_source '*' combine_source combine_scale
      { $$ = ($4 << 24) | ($1 << 16) | (1 << 8) | $3; }
  | combine_source '*' combine_source '+' combine_source combine_scale
      { $$ = ($6 << 24) | ($1 << 16) | ((0xA0 | $3) << 8) | $5; }
  | combine_source '*' combine_source '+' '-' combine_source combine_scale
      { $$ = ($7 << 24) | ($1 << 16) | ((0xC0 | $3) << 8) | $6; }
  | combine_source '*' combine_source '-' combine_source combine_scale
      { $$ = ($6 << 24) | ($1 << 16) | ((0xE0 | $3) << 8) | $5; }
  ;

combine_op:
    '+'                           { $$ = 2; }
  | '+' '-'                       { $$ = 3; }
  | '-'                           { $$ = 4; }
  | DOT3                          { $$ = 6; }
  | DOT3RGBA                      { $$ = 7; }
  | LERP '(' COMBINER_SOURCE ')'  { $$ = 0x80 | $3; }
  ;

combine_source:
    COMBINER_SOURCE               { $$ = $1; }
  | ONE '-' COMBINER_SOURCE       { $$ = $3 | 8; }
  ;

combine_scale:
    %empty                        { $$ = 1; }
  | DOUBLE                        { $$ = 2; }
  | QUAD                          { $$ = 4; }
  ;

float_value:
    NUMBER                        { $$.value = $1; $$.propertyID = -1; }
  | BRACKETED_NAME                { $$.value = 0.0f; $$.propertyID = PropertyID($1); }
  ;

on_off:
    ON                            { $$ = 1; }
  | OFF                           { $$ = 0; }
  ;

color_value:
    '(' float_value ',' float_value ',' float_value ',' float_value ')'
      { context.colorValue = VectorValue($2, $4, $6, $8); }
  | '(' float_value ',' float_value ',' float_value ')'
      { ShaderFloatToken one{1.0f, -1}; context.colorValue = VectorValue($2, $4, $6, one); }
  | BRACKETED_NAME
      { context.colorValue = ShaderVectorValue(); context.colorValue.propertyID = PropertyID($1); }
  ;

program_body:
    %empty
  | program_body SUBPROGRAM STRING '{' { BeginSubProgram(context, IsSubProgramExcluded(context.renderer, Text($3).c_str())); }
    subprogram_body '}' { EndSubProgram(context); }
  | program_body SUBPROGRAM '{' { BeginSubProgram(context, false); } subprogram_body '}' { EndSubProgram(context); }
  ;

subprogram_body:
    %empty
  | subprogram_body STRING
      {
        if (!context.skipSubProgram)
          context.subProgram.text.append($2.data, $2.size);
      }
  | subprogram_body BIND STRING CHANNEL_NAME
      {
        if (!context.skipSubProgram)
          context.subProgram.channels.Bind(GetShaderChannelIndex(Text($3).c_str()), $4);
      }
  | subprogram_body FLOAT NUMBER BRACKETED_NAME                  { AddVectorParam(context, $3, $4, 1); }
  | subprogram_body VECTOR NUMBER BRACKETED_NAME                 { AddVectorParam(context, $3, $4, 4); }
  | subprogram_body MATRIX NUMBER BRACKETED_NAME                 { AddMatrixParam(context, $3, $4, 4); }
  | subprogram_body MATRIX NUMBER BRACKETED_NAME NUMBER          { AddMatrixParam(context, $3, $4, TruncateToInt($5)); }
  | subprogram_body SETTEXTURE NUMBER BRACKETED_NAME TEXTURE_DIMENSION { AddTextureParam(context, TruncateToInt($3), $4, $5); }
  | subprogram_body SETTEXTURE BRACKETED_NAME TEXTURE_DIMENSION
      { AddTextureParam(context, static_cast<int>(context.subProgram.textureParams.size()), $3, $4); }
  | subprogram_body KEYWORDS '{' keyword_list '}'
  | subprogram_body CONSTBUFFER STRING NUMBER
      {
        if (!context.skipSubProgram)
          context.subProgram.constantBuffers.push_back(ParsedSubProgram::ConstantBuffer{Text($3), TruncateToInt($4), {}, {}});
      }
  | subprogram_body BINDCB STRING NUMBER
      {
        if (!context.skipSubProgram)
          context.subProgram.bufferBindings.push_back(ParsedSubProgram::BufferBinding{Text($3), TruncateToInt($4)});
      }
  ;

keyword_list:
    %empty
  | keyword_list STRING   { AddKeyword(context, $2); }
  ;

%%

int ShaderParser(ShaderParseContext& context)
{
  return shaderlang_parse(context);
}
