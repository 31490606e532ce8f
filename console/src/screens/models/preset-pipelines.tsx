// The preset chooser: one card per preset, its road drawn as a bar of who does each stage.
import { useRef, type KeyboardEvent } from 'react';
import { SrOnly } from '../../look/kit';
import type { Preset } from '../../records';
import { useDraft, useKeyedAction, usePelkrowStore, useStoreSelector, workKey } from '../../store';
import { presetPictures, stepWhoText, type PresetStep } from '../../shared/preset-pictures';
import { ErrorLine } from '../../shared';

const STAGE_TOKEN = { claude: 'var(--pk-stage-claude)', local: 'var(--pk-stage-code)' } as const;

function StepPart({ step }: { step: PresetStep }) {
  const { who } = step;
  const style =
    typeof who === 'string'
      ? { flexGrow: step.weight }
      : {
          flexGrow: step.weight,
          background: `linear-gradient(to right, ${STAGE_TOKEN[who.left]} ${who.split * 100}%, ${STAGE_TOKEN[who.right]} ${who.split * 100}%)`,
        };
  const kind = typeof who === 'string' ? ` pipeline__step--${who}` : '';
  return (
    <span className={`pipeline__step${kind}`} style={style} title={step.label}>
      <SrOnly>
        {step.label}: {stepWhoText(who)}
      </SrOnly>
    </span>
  );
}

const PRESET = workKey('models', 'preset');

export function PresetPipelines() {
  const store = usePelkrowStore();
  const saved = useStoreSelector((state) => state.preset);
  // The choice being saved shows as chosen in every view, and takes no second choice meanwhile.
  const { busy, error, run } = useKeyedAction(PRESET, 'Choose the preset');
  const [choosing, setChoosing] = useDraft<Preset | null>(workKey(PRESET, 'value'), null);
  const current = busy && choosing !== null ? choosing : saved;
  const cards = useRef<(HTMLDivElement | null)[]>([]);
  const focusable: Preset = current ?? 'balanced';

  const choose = (preset: Preset) => {
    if (busy || preset === saved) return;
    setChoosing(preset);
    run(() => store.setPreset(preset));
  };
  const onKey = (event: KeyboardEvent, index: number) => {
    const step = event.key === 'ArrowRight' || event.key === 'ArrowDown' ? 1 : event.key === 'ArrowLeft' || event.key === 'ArrowUp' ? -1 : 0;
    if (step === 0) return;
    event.preventDefault();
    if (busy) return;
    const next = (index + step + presetPictures.length) % presetPictures.length;
    cards.current[next]?.focus();
    choose(presetPictures[next].preset);
  };

  return (
    <section className="pipelines" aria-label="Preset">
      <h2 className="section-title">Preset</h2>
      <div className="pipelines__legend" aria-hidden="true">
        <span>
          <span className="pipeline__legend-swatch pipeline__legend-swatch--claude" /> Claude
        </span>
        <span>
          <span className="pipeline__legend-swatch pipeline__legend-swatch--local" /> local model
        </span>
        <span>
          <span className="pipeline__legend-swatch pipeline__legend-swatch--checks" /> checks (no model)
        </span>
      </div>
      <div className="pipelines__cards" role="radiogroup" aria-label="Preset">
        {presetPictures.map((picture, index) => (
          <div
            key={picture.preset}
            ref={(element) => {
              cards.current[index] = element;
            }}
            className="pipeline"
            role="radio"
            aria-checked={picture.preset === current}
            aria-disabled={busy || undefined}
            tabIndex={picture.preset === focusable ? 0 : -1}
            onClick={() => choose(picture.preset)}
            onKeyDown={(event) => onKey(event, index)}
          >
            <span className="pipeline__name">
              {picture.name}
              {picture.preset === 'balanced' ? ' · default' : ''}
              {picture.preset === current ? ' · in use' : ''}
            </span>
            <span className="pipeline__bar">
              {picture.steps.map((step) => (
                <StepPart key={step.label} step={step} />
              ))}
            </span>
            <span className="pipeline__tagline muted">{picture.description}</span>
          </div>
        ))}
      </div>
      <ErrorLine className="pipelines__error" message={error} />
      <p className="pipelines__hint">
        Applies at once to tasks that start from now on; a task already under way keeps its preset. Triage can move a task up a
        step: anything touching auth, payments or migrations, or a large change, runs one preset higher. Each task shows which
        route it got.
      </p>
    </section>
  );
}
