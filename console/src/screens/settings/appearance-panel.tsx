// Theme, accent, following the system, motion and the mascot; applied at once, kept on this device.
import { useId } from 'react';
import { ACCENTS, THEME_DEFINITIONS, useTheme } from '../../look';
import { Mascot } from '../../look/kit';

export function AppearancePanel() {
  const { prefs, theme, accent, setTheme, update } = useTheme();
  const name = useId();
  const themeName = (id: string) => THEME_DEFINITIONS.find((entry) => entry.id === id)?.name ?? id;
  return (
    <section className="appearance" aria-labelledby={`${name}-title`}>
      <h2 className="settings__section-title" id={`${name}-title`}>
        Appearance
      </h2>
      <p className="appearance__note">Kept on this device. The terminal and the phone have their own.</p>
      <fieldset className="appearance__group">
        <legend>Theme</legend>
        <div className="theme-list">
          {THEME_DEFINITIONS.map((definition) => (
            <label key={definition.id} className="theme-option">
              <input type="radio" name={`${name}-theme`} checked={definition.id === theme} onChange={() => setTheme(definition.id)} />
              <span className="theme-option__swatches" aria-hidden="true">
                <span className="theme-option__swatch" style={{ background: definition.palette.bg }} />
                <span className="theme-option__swatch" style={{ background: definition.palette.panel }} />
                <span className="theme-option__swatch" style={{ background: definition.palette.text }} />
              </span>
              <span className="theme-option__name">{definition.name}</span>
              <span className="theme-option__kind muted">{definition.kind}</span>
            </label>
          ))}
        </div>
      </fieldset>
      <fieldset className="appearance__group">
        <legend>Accent</legend>
        <div className="accent-list">
          {ACCENTS.map((entry) => (
            <label key={entry.id} className={`accent-option${entry.id === 'ink' ? ' accent-option--ink' : ''}`} title={entry.name}>
              <input
                type="radio"
                name={`${name}-accent`}
                aria-label={entry.name}
                checked={entry.id === accent}
                onChange={() => update({ accent: entry.id })}
              />
              <span className="accent-option__swatch" style={entry.id === 'ink' ? undefined : { background: entry.swatch }} />
            </label>
          ))}
        </div>
      </fieldset>
      <fieldset className="appearance__group appearance__also">
        <legend>Also</legend>
        <label className="setting__label">
          <input type="checkbox" checked={prefs.followSystem} onChange={(event) => update({ followSystem: event.target.checked })} /> Follow
          the system light or dark setting
        </label>
        {prefs.followSystem ? (
          <p className="appearance__note">
            Dark: {themeName(prefs.dark)} · Light: {themeName(prefs.light)}. Picking a theme sets the one for its kind.
          </p>
        ) : null}
        <label className="setting__label">
          <input type="checkbox" checked={prefs.reduceMotion} onChange={(event) => update({ reduceMotion: event.target.checked })} /> Reduce
          motion
        </label>
        <label className="setting__label">
          <input type="checkbox" checked={prefs.mascot} onChange={(event) => update({ mascot: event.target.checked })} /> Show the pelkrow and
          its verbs
          {prefs.mascot ? <Mascot mood="working" size={22} /> : null}
        </label>
      </fieldset>
    </section>
  );
}
