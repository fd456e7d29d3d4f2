/** Entry point: mounts the shell into #app. */
import { mount } from 'svelte';
import './style/index.css';
import App from './shell/App.svelte';

mount(App, { target: document.getElementById('app')! });
