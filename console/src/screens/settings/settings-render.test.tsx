// Pieces of the settings hub rendered to markup, without a browser.
import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import { ConfigElsewhere, configPath } from './config-elsewhere';
import { SettingField } from './setting-field';
import { fieldByKey } from './settings-model';
import { SignInSteps } from './claude/sign-in-steps';
import { PendingExtensionCard } from './extensions/pending-extension-card';
import { pendingExtension } from './testing/fixtures';
import { noPermissions } from '../../records/extensions';
import { PelkrowStore, StoreProvider } from '../../store';

describe('settings markup', () => {
  it.each([
    ['/home/ada/.pelkrow', '/home/ada/.pelkrow/config.toml'],
    ['/home/ada/.pelkrow///', '/home/ada/.pelkrow/config.toml'],
    ['C:\\Users\\ada\\.pelkrow\\', 'C:\\Users\\ada\\.pelkrow/config.toml'],
  ])('the config.toml of the home %s is %s', (home, path) => {
    expect(configPath(home)).toBe(path);
  });

  it('outside the desktop shell names the home folder in words', () => {
    const html = renderToStaticMarkup(<ConfigElsewhere />);
    expect(html).toContain('<code>config.toml</code> in your Pelkrow home (<code>~/.pelkrow</code>, or <code>$PELKROW_HOME</code>)');
    expect(html).toContain('never rewrite your config.toml.');
  });

  it('shows an invalid field with its hint, the running value and both badges', () => {
    const html = renderToStaticMarkup(
      <SettingField field={fieldByKey('workers.parallel')!} held="0" invalid edited running={2} pending={4} onChange={() => {}} />,
    );
    expect(html).toContain('class="setting setting--edited setting--invalid"');
    expect(html).toContain('⚠ Enter a whole number from 1 to 32.');
    expect(html).toContain('Running: 2');
    expect(html).toContain('changed, applies after restart');
    expect(html).toContain('edited, not saved');
  });

  it('shows a key neither record holds as a dash, and a pending null as a value', () => {
    const html = renderToStaticMarkup(
      <SettingField field={fieldByKey('budgets.api_usd_per_day')!} held="" invalid={false} edited={false} running={undefined} pending={null} onChange={() => {}} />,
    );
    expect(html).toContain('Running: —');
    expect(html).toContain('changed, applies after restart');
    expect(html).toContain('placeholder="No limit"');
  });

  it.each([
    ['javascript:alert(1)', false],
    ['data:text/html,<b>x</b>', false],
    ['https://claude.ai/oauth/authorize?state=1', true],
  ])('the sign-in steps link %s only when it is http or https', (url, linked) => {
    // The typed code is kept with the user's work, which lives in the store.
    const html = renderToStaticMarkup(
      <StoreProvider store={new PelkrowStore({} as never)}>
        <SignInSteps
          login={{ id: 'l1', url, expiresAt: '2026-12-17T12:00:00Z' }}
          firstStep="Sign in."
          finishLabel="Finish"
          strictCode
          busy={false}
          onFinish={() => {}}
          onCancel={() => {}}
        />
      </StoreProvider>,
    );
    expect(html.includes('Open the sign-in page')).toBe(linked);
    expect(html.includes('href="javascript:') || html.includes('href="data:')).toBe(false);
  });

  it('shows an update that asks for nothing new as nothing beyond its own files', () => {
    const update = pendingExtension({
      replaces: '0.9.0',
      requested: { ...noPermissions(), network: ['hooks.slack.com'] },
      added: noPermissions(),
    });
    const html = renderToStaticMarkup(<PendingExtensionCard pending={update} busy={false} decided={null} onApprove={() => {}} onReject={() => {}} />);
    expect(html).toContain('Asks for more than you approved before:');
    expect(html).toContain('<li>Nothing beyond its own files</li>');
    expect(html).not.toContain('hooks.slack.com');
  });
});
