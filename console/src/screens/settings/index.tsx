import type { RouteScreenProps } from '../../frame/screen-props';
import { AppearancePanel } from './appearance-panel';
import { SettingsHub } from './settings-hub';

export default function SettingsScreen({ route }: RouteScreenProps) {
  if (route.view === 'appearance') {
    return (
      <section className="page" aria-label="Themes and appearance">
        <header className="view-header">
          <h1>Themes &amp; appearance</h1>
        </header>
        <AppearancePanel />
      </section>
    );
  }
  return <SettingsHub pageId={route.section} />;
}
